#include "extractorRefusals.h"

#include "dbNames.h"

namespace {

std::string text(const char* path) {
    return path != nullptr ? path : "";
}

} // namespace

fileRefusal darrowRefusal(const dbRoot& root, const char* path) {
    // Without a driver table there is nothing to convert: an empty driver.dbd
    // would pass for a site without drivers, so none is written.
    fileRefusal refusal;
    if (root.drvTable == nullptr) {
        refusal.reasons.push_back("darrow: " + text(path) +
                                  " has no driver table: driver.dbd not written");
    }
    return refusal;
}

fileRefusal tobrinRefusal(const dbRoot& root, const char* path) {
    // Without all three sections there is nothing to pair: an empty device.dbd
    // would pass for a site without devices, so none is written.
    const struct {
        bool present;
        const char* name;
    } sections[] = {{root.recType != nullptr, "record type names"},
                    {root.choiceDev != nullptr, "device choices"},
                    {root.devSup != nullptr, "device support"}};
    fileRefusal refusal;
    for (const auto& section : sections) {
        if (!section.present) {
            refusal.reasons.push_back("tobrin: " + text(path) + " has no " + section.name +
                                      ": device.dbd not written");
        }
    }
    return refusal;
}

const choiceList* globalMenuOf(const dbRoot& root, size_t index) {
    if (!root.globalMenus || index >= root.globalMenus->menus.size()) {
        return nullptr;
    }
    return root.globalMenus->menus[index].get();
}

std::string missingGlobalMenuReason(const char* path, size_t index) {
    const std::string menuName = globalMenuNames[index];
    return "mevask: global menu " + menuName + " is not in " + text(path) + ": " + menuName +
           ".dbd not written";
}

fileRefusal mevaskRefusal(const dbRoot& root, const char* path) {
    fileRefusal refusal;
    if (!root.globalMenus) {
        refusal.reasons.push_back("mevask: " + text(path) +
                                  " has no global menu section: no menu file written");
        return refusal;
    }
    // A menu the file does not hold has no choices to write; an empty
    // statement would pass for a real one, so no file is made for it, and the
    // run fails once the others are written.
    refusal.beforeAnyOutput = false;
    for (size_t i = 0; i < GLOBAL_MENU_COUNT; ++i) {
        if (globalMenuOf(root, i) == nullptr) {
            refusal.reasons.push_back(missingGlobalMenuReason(path, i));
        }
    }
    return refusal;
}

std::vector<extractorRefusal> extractorRefusals(const dbRoot& root, const char* path) {
    return {{"darrow", darrowRefusal(root, path)},
            {"tobrin", tobrinRefusal(root, path)},
            {"mevask", mevaskRefusal(root, path)}};
}
