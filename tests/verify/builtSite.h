// A small site described in tables and built with the definition file
// builder, for planting what the conversions cannot carry: a test changes one
// entry of the tables and builds the site's sources from them.
#pragma once

#include "convertedSite.h"
#include "kymsdrBuilder.h"

#include <string>

namespace verify {

// The tables of one site: a record type ai whose first fields are the common
// ones up to FLNK, then fields of every kind of default and attribute.
struct builtSite {
    kymsdr::menuList globalMenus;
    kymsdr::menuList aiMenus;        // the record type menus of ai
    kymsdr::devChoiceList aiDevices; // the device choices of ai
    kymsdr::textList aiSupport;      // and their support modules
    kymsdr::textList drivers;
    kymsdr::recordTypeSpec ai;
    std::string commonHeader;
    std::string aiHeader;
    std::string report;

    // The field of ai named name (the test's own mistake aborts).
    kymsdr::fieldSpec& field(const std::string& name);
    // The sources the tables describe.
    siteSources sources() const;
};

// A site whose every output verifies.
builtSite faithfulSite();

} // namespace verify
