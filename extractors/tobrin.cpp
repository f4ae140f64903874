// tobrin: writes the device table of a binary definition file into
// "device.dbd": one device statement per device support module, paired with
// the device choice in the same position of the same record type.
#include "dbNames.h"
#include "extractorCommon.h"

#include <cstdio>
#include <string>

namespace {

// The record type name of slot t, or null when the slot has none.
const char* recordTypeName(const dbRoot* root, size_t t) {
    if (!root->recType || t >= root->recType->names.size()) {
        return nullptr;
    }
    return root->recType->names[t];
}

} // namespace

int main(int argc, char** argv) {
    const auto root = loadDefinitionFile(argc, argv, "../tobrin");

    textOutput output(stdout);
    openOutput(output, "device.dbd");
    // Without device support or device choices there is nothing to pair.
    if (root->devSup && root->choiceDev) {
        const auto& supports = root->devSup->types;
        const auto& choices = root->choiceDev->types;
        for (size_t t = 0; t < supports.size() && t < choices.size(); ++t) {
            const devSupList* support = supports[t].get();
            const devMenu* menu = choices[t].get();
            if (support == nullptr || menu == nullptr) {
                continue;
            }
            const char* typeName = recordTypeName(root.get(), t);
            for (size_t j = 0; j < support->names.size(); ++j) {
                const char* module = support->names[j];
                const devOption* option =
                    j < menu->options.size() ? menu->options[j].get() : nullptr;
                if (module != nullptr && j >= menu->options.size()) {
                    (void)std::fprintf(
                        stderr,
                        "tobrin: device support %s skipped: record type slot %zu has "
                        "only %zu device choices\n",
                        module, t, menu->options.size());
                    continue;
                }
                if (module == nullptr || option == nullptr) {
                    continue;
                }
                if (typeName == nullptr) {
                    (void)std::fprintf(
                        stderr,
                        "tobrin: device support %s skipped: record type slot %zu has no "
                        "name\n",
                        module, t);
                    continue;
                }
                // A link type without a name keeps its number, so nothing is lost.
                const char* linkName = linkTypeName(option->linkType);
                const std::string linkText =
                    linkName != nullptr ? linkName : std::to_string(option->linkType);
                output.print("device(%s,%s,%s,\"%s\")\n", typeName, linkText.c_str(), module,
                             option->text);
            }
        }
    }
    finishOutput(output);
    return 0;
}
