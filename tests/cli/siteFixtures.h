// Definition files the end-to-end tests of the table extractors share.
#pragma once

#include "kymsdrBuilder.h"

// A small site: two record types with device choices and support, drivers,
// the eleven global menus and a summary.
inline kymsdr::fileBuilder smallSite() {
    kymsdr::fileBuilder file;
    file.typeNames({std::nullopt, "ai", "bo"});
    file.deviceChoices({std::nullopt,
                        kymsdr::devChoiceList{kymsdr::devChoiceSpec{0, "Soft Channel"},
                                              kymsdr::devChoiceSpec{2, "VME card"},
                                              kymsdr::devChoiceSpec{12, "Test Instrument"}},
                        kymsdr::devChoiceList{kymsdr::devChoiceSpec{4, "AB Binary Output"}}});
    file.deviceSupport({std::nullopt, kymsdr::textList{"devAiSoft", "devAiVme", "devAiInst"},
                        kymsdr::textList{"devBoAb"}});
    kymsdr::menuList globals;
    for (int i = 0; i < 11; ++i) {
        globals.push_back(kymsdr::textList{"NO", "YES"});
    }
    globals[0] = kymsdr::textList{"On/Off 2", "Off"};
    globals[3] = kymsdr::textList{};
    file.globalMenus(globals);
    file.drivers({"drvVme", "drvAb", "drvVme"});
    file.summary("sample site");
    return file;
}
