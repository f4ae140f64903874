// The table outputs: the global menu files, device.dbd and driver.dbd.
#include "compareMenu.h"
#include "compareSupport.h"

#include "dbModel.h"
#include "dbNames.h"

#include <string>

namespace verify {

using namespace detail;

// Matches the whole name, case included, and gives -1 when nothing fits. verifyMenuFile takes -1
// as an unknown menu, so the result can be passed on unchecked.
int globalMenuOfFile(std::string_view fileName) {
    for (int index = 0; index < GLOBAL_MENU_COUNT; ++index) {
        if (fileName == std::string(globalMenuNames[index]) + ".dbd") {
            return index;
        }
    }
    return -1;
}

verification verifyMenuFile(const dbRoot& root, int menuIndex, std::string_view text,
                            std::string_view fileName) {
    // Guards the lookup in globalMenuNames: an index outside the table, such as -1, gets the name
    // "global menu -1" instead.
    const bool known = menuIndex >= 0 && menuIndex < GLOBAL_MENU_COUNT;
    const std::string name =
        known ? globalMenuNames[menuIndex] : "global menu " + std::to_string(menuIndex);
    differenceList differences(fileName.empty() ? name + ".dbd" : std::string(fileName));
    const std::optional<dbAsciiFile> file = readOutput(text, differences.file(), differences);
    const choiceList* source = nullptr;
    // source stays null for an unknown index, when the source has no global menus or fewer than
    // the index needs, and when the entry itself is null.
    if (known && root.globalMenus &&
        static_cast<std::size_t>(menuIndex) < root.globalMenus->menus.size()) {
        source = root.globalMenus->menus[static_cast<std::size_t>(menuIndex)].get();
    }
    if (source == nullptr) {
        differences.add(0, "menu " + name, "no such global menu", "a menu file");
    }
    // readOutput has already recorded where reading stopped, so nothing is added here.
    if (!file) {
        return differences.take();
    }
    checkOnly(*file, {.menus = true}, differences);
    const std::span<const asciiMenu> menus = file->menus();
    // A missing statement counts only when there is a source menu; without one, the difference
    // above already covers the case.
    if (menus.empty()) {
        if (source != nullptr) {
            differences.add(0, "menu " + name, "menu " + name, "no menu statement");
        }
    } else if (source != nullptr) {
        compareMenu(menus.front(), name, name, *source, differences);
    }
    // Starts at 1 because only the first menu is compared with the source. Each further one is a
    // difference, even if it repeats the first.
    for (std::size_t extra = 1; extra < menus.size(); ++extra) {
        differences.add(menus[extra].position.line, "menu statement", "one menu",
                        "another menu " + std::string(menus[extra].name.value()));
    }
    return differences.take();
}

namespace {

// One device line the rule writes.
struct expectedDevice {
    std::string recordType; // the record type's name
    int32_t linkType;       // the device choice's link type code
    std::string support;    // the support module
    // A view into the choice's own text, unlike the copied strings above, so root must outlive the
    // list.
    std::string_view text;  // the device choice's text
};

// Every support module that has a device choice in its position and a named
// record type, by record type index, then in support list order; the others
// have nothing a device line could say and are left out by rule.
std::vector<expectedDevice> expectedDevices(const dbRoot& root) {
    // The three tables are dereferenced without a check, so the caller must first make sure they
    // exist, as verifyDeviceFile does with pairable.
    std::vector<expectedDevice> devices;
    const auto& supports = root.devSup->types;
    const auto& choices = root.choiceDev->types;
    const auto& names = root.recType->names;
    // The same index t stands for one record type in all three tables. The loop ends with the
    // shorter of supports and choices, and a missing name skips the type.
    for (std::size_t t = 0; t < supports.size() && t < choices.size(); ++t) {
        const devSupList* support = supports[t].get();
        const devMenu* menu = choices[t].get();
        if (support == nullptr || menu == nullptr || t >= names.size() || names[t] == nullptr) {
            continue;
        }
        for (std::size_t j = 0; j < support->names.size(); ++j) {
            // Module j belongs to choice j of the same record type. With three modules and two
            // choices, the third module gets no option and is left out; choices beyond the last
            // module are never looked at.
            const devOption* option = j < menu->options.size() ? menu->options[j].get() : nullptr;
            if (support->names[j] == nullptr || option == nullptr) {
                continue;
            }
            // A choice without text still makes a device line, with an empty text that the written
            // choice must equal.
            devices.push_back(expectedDevice{
                .recordType = names[t],
                .linkType = option->linkType,
                .support = support->names[j],
                .text =
                    option->text != nullptr ? std::string_view(option->text) : std::string_view(),
            });
        }
    }
    return devices;
}

} // namespace

verification verifyDeviceFile(const dbRoot& root, std::string_view text,
                              std::string_view fileName) {
    differenceList differences(fileName);
    const std::optional<dbAsciiFile> file = readOutput(text, fileName, differences);
    // All three tables are needed to build the expected lines. If one is missing, the expected
    // list stays empty, and every device line in the output is then also reported as extra.
    const bool pairable = root.recType && root.choiceDev && root.devSup;
    if (!pairable) {
        differences.add(0, "device table",
                        "no record type names, device choices or device support to pair",
                        "a device file");
    }
    if (!file) {
        return differences.take();
    }
    checkOnly(*file, {.devices = true}, differences);
    const std::vector<expectedDevice> source =
        pairable ? expectedDevices(root) : std::vector<expectedDevice>{};
    const std::span<const asciiDevice> written = file->devices();
    // The key leaves out link type and choice text, so a device differing only in those is paired
    // and reported by member, not as one missing and one extra line.
    const std::vector<pairing> steps =
        pairInOrder(source.size(), written.size(), [&](std::size_t s, std::size_t w) {
            return source[s].recordType == written[w].recordType.value() &&
                   source[s].support == written[w].support.value();
        });
    for (const pairing& step : steps) {
        // Each step must hold at least one index: this branch reads step.source unchecked, relying
        // on pairInOrder never leaving both empty.
        if (!step.written) {
            const expectedDevice& device = source[*step.source];
            differences.add(0, "device " + device.support + " of " + device.recordType,
                            "device " + device.support + " of " + device.recordType,
                            "no such device line");
            continue;
        }
        const asciiDevice& line = written[*step.written];
        const uint32_t at = line.position.line;
        if (!step.source) {
            differences.add(at, "device line", "no such device",
                            "device " + std::string(line.support.value()) + " of " +
                                std::string(line.recordType.value()));
            continue;
        }
        const expectedDevice& device = source[*step.source];
        const std::string item = "device " + device.support + " of " + device.recordType;
        // Record type and support can differ here only when pairInOrder paired two entries with
        // unequal keys; for equal keys both checks pass.
        if (line.recordType.value() != device.recordType) {
            differences.add(at, item + ": record type", device.recordType,
                            std::string(line.recordType.value()));
        }
        if (line.support.value() != device.support) {
            differences.add(at, item + ": support", device.support,
                            std::string(line.support.value()));
        }
        // A null name means the code cannot be expressed in the output, so whatever link type was
        // written is a difference. The check must come before the comparison, which needs a real
        // string.
        const char* linkName = linkTypeName(device.linkType);
        if (linkName == nullptr) {
            differences.add(at, item + ": link type",
                            "link type " + std::to_string(device.linkType) +
                                ", which has no name in the new language",
                            std::string(line.linkType.value()));
        } else if (line.linkType.value() != linkName) {
            differences.add(at, item + ": link type", linkName, std::string(line.linkType.value()));
        }
        if (line.choice.value() != device.text) {
            differences.add(at, item + ": choice", shown(device.text), shown(line.choice.value()));
        }
        // Independent of the comparison above: a text that was read back equal is still recorded
        // if it holds a control character, and one that differs as well gets two differences.
        if (controlCharacter(device.text)) {
            differences.add(at, item + ": choice",
                            shown(device.text) + ", a control character written unescaped",
                            shown(line.choice.value()));
        }
    }
    return differences.take();
}

verification verifyDriverFile(const dbRoot& root, std::string_view text,
                              std::string_view fileName) {
    differenceList differences(fileName);
    const std::optional<dbAsciiFile> file = readOutput(text, fileName, differences);
    // Recorded before the return for unreadable text, so both problems show up in one result.
    if (!root.drvTable) {
        differences.add(0, "driver table", "no driver table", "a driver file");
    }
    if (!file) {
        return differences.take();
    }
    checkOnly(*file, {.drivers = true}, differences);
    // An empty entry names no driver: nothing to write, by rule.
    std::vector<std::string_view> source;
    // Without a table the source list stays empty, and each driver line in the output is reported
    // as extra. The views point into the table's names, so root must stay alive during the
    // comparison.
    if (root.drvTable) {
        for (const char* name : root.drvTable->names) {
            if (name != nullptr) {
                source.emplace_back(name);
            }
        }
    }
    const std::span<const asciiDriver> written = file->drivers();
    // The name is all that is compared, so it serves as the whole key. Order matters too, since
    // the lists are paired in sequence.
    const std::vector<pairing> steps =
        pairInOrder(source.size(), written.size(), [&](std::size_t s, std::size_t w) {
            return source[s] == written[w].name.value();
        });
    for (const pairing& step : steps) {
        if (!step.written) {
            differences.add(0, "driver " + std::string(source[*step.source]),
                            "driver " + std::string(source[*step.source]), "no such driver line");
        } else if (!step.source) {
            differences.add(written[*step.written].position.line, "driver line", "no such driver",
                            "driver " + std::string(written[*step.written].name.value()));
        } else if (source[*step.source] != written[*step.written].name.value()) {
            // Reached only for two unequal names that were paired with each other; they are
            // reported as one changed driver at the written line.
            differences.add(written[*step.written].position.line, "driver",
                            shown(source[*step.source]),
                            shown(written[*step.written].name.value()));
        }
    }
    return differences.take();
}

} // namespace verify
