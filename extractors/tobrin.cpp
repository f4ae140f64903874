// tobrin: writes the device table of a binary definition file into
// "device.dbd": one device statement per device support module, paired with
// the device choice in the same position of the same record type.
#include "dbMenuStatement.h"
#include "dbNames.h"
#include "dbToolInput.h"
#include "extractorCommon.h"
#include "extractorRefusals.h"
#include "extractorRun.h"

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

// One device line per support module that has a device choice in its
// position, by record type index, then in the order of the support list.
void writeDeviceLines(textOutput& output, const dbRoot& root, FILE* messages) {
    const auto& supports = root.devSup->types;
    const auto& choices = root.choiceDev->types;
    for (size_t t = 0; t < supports.size() && t < choices.size(); ++t) {
        const devSupList* support = supports[t].get();
        const devMenu* menu = choices[t].get();
        if (support == nullptr || menu == nullptr) {
            continue;
        }
        const char* typeName = recordTypeName(&root, t);
        for (size_t j = 0; j < support->names.size(); ++j) {
            const char* module = support->names[j];
            const devOption* option = j < menu->options.size() ? menu->options[j].get() : nullptr;
            if (module != nullptr && j >= menu->options.size()) {
                (void)std::fprintf(messages,
                                   "tobrin: device support %s skipped: record type slot %zu has "
                                   "only %zu device choices\n",
                                   module, t, menu->options.size());
                continue;
            }
            if (module == nullptr || option == nullptr) {
                continue;
            }
            if (typeName == nullptr) {
                (void)std::fprintf(messages,
                                   "tobrin: device support %s skipped: record type slot %zu has no "
                                   "name\n",
                                   module, t);
                continue;
            }
            // A link type without a name keeps its number, so nothing is lost.
            const char* linkName = linkTypeName(option->linkType);
            const std::string linkText =
                linkName != nullptr ? linkName : std::to_string(option->linkType);
            warnIfUnquotable(messages, "tobrin",
                             std::string("device choice of ") + module + " of record type " +
                                 typeName,
                             option->text);
            output.print("device(%s,%s,%s,\"%s\")\n", typeName, linkText.c_str(), module,
                         option->text);
        }
    }
}

} // namespace

int tobrinRun(int argc, char** argv, const toolIo& io) {
    const errStreamScope reports(io.err);
    const char* path = chooseDefinitionFile(argc, argv);
    const ownedRoot root = loadDefinition(path, io, io.out, "../tobrin");
    if (!root) {
        return -1;
    }
    if (!printRefusal(tobrinRefusal(*root, path), io)) {
        return -1;
    }

    textOutput output(io.out);
    if (!openOutput(output, io, "device.dbd")) {
        return -1;
    }
    writeDeviceLines(output, *root, io.err);
    return output.finish() ? 0 : -1;
}
