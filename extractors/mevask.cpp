// mevask: writes each of the eleven global menus of a binary definition file
// as a menu statement, one file per menu named after it.
#include "dbMenuStatement.h"
#include "dbNames.h"
#include "dbToolInput.h"
#include "extractorCommon.h"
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
    if (!root->globalMenus) {
        (void)std::fprintf(io.err, "mevask: %s has no global menu section: no menu file written\n",
                           path);
        return -1;
    }

    bool complete = true;
    const auto& menus = root->globalMenus->menus;
    for (size_t i = 0; i < GLOBAL_MENU_COUNT; ++i) {
        const char* menuName = globalMenuNames[i];
        const choiceList* menu = i < menus.size() ? menus[i].get() : nullptr;
        // A menu the file does not hold has no choices to write; an empty
        // statement would pass for a real one, so no file is made for it, and
        // the run fails once the others are written.
        if (menu == nullptr) {
            (void)std::fprintf(io.err, "mevask: global menu %s is not in %s: %s.dbd not written\n",
                               menuName, path, menuName);
            complete = false;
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
    return complete ? 0 : -1;
}
