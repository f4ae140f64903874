// mevask: writes each of the eleven global menus of a binary definition file
// as a menu statement, one file per menu named after it.
#include "dbMenuStatement.h"
#include "dbNames.h"
#include "dbToolInput.h"
#include "extractorCommon.h"
#include "extractorRefusals.h"
#include "extractorRun.h"

#include <cstdio>
#include <string>

int mevaskRun(int argc, char** argv, const toolIo& io) {
    const errStreamScope reports(io.err);
    const char* path = chooseDefinitionFile(argc, argv);
    const ownedRoot root = loadDefinition(path, io, io.out, "../mevask");
    if (!root) {
        return -1;
    }
    const fileRefusal refusal = mevaskRefusal(*root, path);
    if (refusal.beforeAnyOutput && !printRefusal(refusal, io)) {
        return -1;
    }

    for (size_t i = 0; i < GLOBAL_MENU_COUNT; ++i) {
        const char* menuName = globalMenuNames[i];
        const choiceList* menu = globalMenuOf(*root, i);
        // The menus the file lacks are the refusal's reasons, said in turn.
        if (menu == nullptr) {
            (void)std::fprintf(io.err, "%s\n", missingGlobalMenuReason(path, i).c_str());
            continue;
        }
        const std::string fileName = std::string(menuName) + ".dbd";
        // A file that cannot be made ends the run: the later menus are not written.
        textOutput output(io.out);
        if (!openOutput(output, io, fileName.c_str())) {
            return -1;
        }
        const menuStatement statement{.tool = "mevask",
                                      .kind = "global menu",
                                      .name = menuName,
                                      .identifierPrefix = menuName,
                                      .menu = menu};
        // A failed write fails finish too.
        if (!writeMenuStatement(output, statement, io.err) || !output.finish()) {
            return -1;
        }
    }
    return refusal.refuses() ? -1 : 0;
}
