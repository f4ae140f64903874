// Internal: the kinds of section, one per section type, on which both dbRead's
// loop and the diagnostic walk (fileWalk.cpp) dispatch.
//
// A kind says what its type is called, how dbRead takes its body (held whole
// or read as it arrives) and by which handler, and how the walk takes it to
// show what it holds. A new section type is one more entry here; the walk and
// the renderings of what it holds do not compile until they know it.
#pragma once

#include "read/sectionHandlers.h"
#include "read/sectionSteps.h"

#include <array>
#include <cstdint>
#include <variant>

// How the walk takes the sections that are no definition sections.
struct walkNothing {};       // holds nothing that is used, or has no handler
struct walkRecords {};       // record images: the section's facts and each image's report
struct walkSummary {};       // the summary text: the first is kept, a later one compared
struct walkRecordSupport {}; // never valid: always refused

// How the walk decodes a section for display: a definition section through
// its definitionSection, as dbRead does, the others each in their own way.
using walkStep =
    std::variant<walkNothing, walkRecords, walkSummary, walkRecordSupport,
                 const definitionSection<recTypeTable>*, const definitionSection<recDesTable>*,
                 const definitionSection<globalMenuTable>*, const definitionSection<choiceList>*,
                 const definitionSection<recMenusTable>*, const definitionSection<devMenuTable>*,
                 const definitionSection<devSupTable>*, const definitionSection<valTableList>*,
                 const definitionSection<driverTable>*>;

// How dbRead takes a body: held whole and handed to a sectionHandler, or read
// as it arrives by a streamedHandler. A type without a handler has neither;
// its body is read whole and refused.
using bodyHandler = std::variant<std::monostate, sectionHandler, streamedHandler>;

struct sectionKind {
    int16_t type;        // the section type, which is its index in sectionKinds
    const char* name;    // the type's name in messages (sectionTypeName)
    bodyHandler handler; // dbRead's
    walkStep walk;       // the diagnostic walk's

    // Whether the body is held whole before it is taken.
    bool takenWhole() const { return !std::holds_alternative<streamedHandler>(handler); }
    bool hasHandler() const { return !std::holds_alternative<std::monostate>(handler); }
};

inline constexpr std::array<sectionKind, SDR_NTYPES> sectionKinds = {{
    {SDR_TYPENAMES, "SDR_TYPENAMES", adj_typeNames, &typeNamesSection},
    {SDR_RECORDS, "SDR_RECORDS", adj_dbRecords, walkRecords{}},
    {SDR_RECDES, "SDR_RECDES", adj_dbRecDes, &recordDescriptionsSection},
    {SDR_SKIPPED, "SDR_SKIPPED", adj_skip, walkNothing{}},
    {SDR_GLOBALMENUS, "SDR_GLOBALMENUS", adj_globalMenus, &globalMenusSection},
    {SDR_CONVMENU, "SDR_CONVMENU", adj_convMenu, &convMenuSection},
    {SDR_RECMENUS, "SDR_RECMENUS", adj_choiceRec, &recordTypeMenusSection},
    {SDR_DEVMENUS, "SDR_DEVMENUS", adj_choiceDev, &deviceChoicesSection},
    {SDR_DEVSUP, "SDR_DEVSUP", adj_devSup, &deviceSupportSection},
    {SDR_VALTABLES, "SDR_VALTABLES", adj_valTables, &namedTablesSection},
    {SDR_DRIVERS, "SDR_DRIVERS", adj_drvTable, &driversSection},
    {SDR_RECSUP, "SDR_RECSUP", adj_recSup, walkRecordSupport{}},
    {SDR_ALLSUMS, "SDR_ALLSUMS", adj_sdrSum, walkSummary{}},
    {SDR_UNASSIGNED, "SDR_UNASSIGNED", std::monostate{}, walkNothing{}},
}};

// The kind of a section type of 0 to SDR_NTYPES - 1, which headerProblem has checked.
inline const sectionKind& sectionKindOf(int16_t type) {
    return sectionKinds[static_cast<size_t>(type)];
}
