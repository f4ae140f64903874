// mevask: writes each of the eleven global menus of a binary definition file
// as a menu statement, one file per menu named after it.
#include "dbMenuStatement.h"
#include "dbNames.h"
#include "extractorCommon.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    const auto root = loadDefinitionFile(argc, argv, "../mevask");
    const char* path = chooseDefinitionFile(argc, argv);
    if (!root->globalMenus) {
        (void)std::fprintf(stderr, "mevask: %s has no global menu section: no menu file written\n",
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
            (void)std::fprintf(stderr, "mevask: global menu %s is not in %s: %s.dbd not written\n",
                               menuName, path, menuName);
            complete = false;
            continue;
        }
        const std::string fileName = std::string(menuName) + ".dbd";
        textOutput output(stdout);
        openOutput(output, fileName.c_str());
        const menuStatement statement{.tool = "mevask",
                                      .kind = "global menu",
                                      .name = menuName,
                                      .identifierPrefix = menuName,
                                      .menu = menu};
        (void)writeMenuStatement(output, statement, stderr); // a failed write fails finish too
        finishOutput(output);
    }
    return complete ? 0 : -1;
}
