// mevask: writes each of the eleven global menus of a binary definition file
// as a menu statement, one file per menu named after it.
#include "dbNames.h"
#include "extractorCommon.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    const auto root = loadDefinitionFile(argc, argv, "../mevask");
    const char* path = chooseDefinitionFile(argc, argv);

    for (int i = 0; i < GLOBAL_MENU_COUNT; ++i) {
        const char* menuName = globalMenuNames[i];
        const choiceList* menu = nullptr;
        if (root->globalMenus && static_cast<size_t>(i) < root->globalMenus->menus.size()) {
            menu = root->globalMenus->menus[static_cast<size_t>(i)].get();
        }
        // A menu the file does not hold has no choices to write; an empty
        // statement would pass for a real one, so no file is made for it.
        if (menu == nullptr) {
            (void)std::fprintf(stderr, "mevask: global menu %s is not in %s: %s.dbd not written\n",
                               menuName, path, menuName);
            continue;
        }
        const std::string fileName = std::string(menuName) + ".dbd";
        textOutput output(stdout);
        openOutput(output, fileName.c_str());
        output.print("menu(%s) {\n", menuName);
        for (size_t j = 0; j < menu->choices.size(); ++j) {
            // An empty entry still holds its place: the choices after it keep
            // their index, which is what records store.
            const char* text = menu->choices[j] != nullptr ? menu->choices[j] : "";
            if (menu->choices[j] == nullptr) {
                (void)std::fprintf(stderr, "mevask: choice %zu of global menu %s is empty\n", j,
                                   menuName);
            }
            output.print("\tchoice(%s,\"%s\")\n", choiceIdentifier(menuName, text).c_str(), text);
        }
        output.print("}\n");
        finishOutput(output);
    }
    return 0;
}
