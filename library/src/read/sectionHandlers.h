// Internal: the handlers of the section types, one per type the reader knows.
//
// A handler takes over its section's body: it keeps it with the root (keepBody)
// as the storage of the member it fills, or lets it go. It returns 0 or a
// status, having reported what went wrong. The steps that the handlers share
// are in sectionSteps.h.
#pragma once

#include "dbStaticLib.h"
#include "dbStaticSource.h"

#include <cstdint>
#include <vector>

using sectionBody = std::vector<uint8_t>;
using sectionHandler = int32_t (*)(sectionBody body, dbRoot* root);

// A record section is not held whole: its handler reads the body as it
// arrives, always to its end, and returns 0 or a status. A body that turns
// out short is dbRead's to report.
class sectionStream;
using streamedHandler = int32_t (*)(sectionStream& body, dbRoot* root);

int32_t adj_typeNames(sectionBody body, dbRoot* root);    // 0
int32_t adj_dbRecords(sectionStream& body, dbRoot* root); // 1, read as it arrives
int32_t adj_dbRecDes(sectionBody body, dbRoot* root);     // 2
int32_t adj_skip(sectionBody body, dbRoot* root);         // 3
int32_t adj_globalMenus(sectionBody body, dbRoot* root);  // 4
int32_t adj_convMenu(sectionBody body, dbRoot* root);     // 5
int32_t adj_choiceRec(sectionBody body, dbRoot* root);    // 6
int32_t adj_choiceDev(sectionBody body, dbRoot* root);    // 7
int32_t adj_devSup(sectionBody body, dbRoot* root);       // 8
int32_t adj_valTables(sectionBody body, dbRoot* root);    // 9
int32_t adj_drvTable(sectionBody body, dbRoot* root);     // 10
int32_t adj_recSup(sectionBody body, dbRoot* root);       // 11
int32_t adj_sdrSum(sectionBody body, dbRoot* root);       // 12

// The end-of-file step: builds the device choice texts and clears the DTYP
// prompt group of record types without device choices.
void adj_endOfFile(dbRoot* root);

// Keeps body as storage of the root and returns a view of its bytes that stays
// valid as long as the root: the bytes never move, since moving a std::vector,
// into the list or when the list grows, hands its buffer over as it is.
// Part of the root (dbRoot.cpp).
const uint8_t* keepBody(dbRoot* root, sectionBody&& body);
