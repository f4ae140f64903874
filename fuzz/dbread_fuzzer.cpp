// Arbitrary bytes as a binary definition file. A successful read is walked
// the way the tools walk it, touching every text, so that a reference outside
// a body shows up under the sanitizers.
#include "dbHandles.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Volatile, so the compiler must perform each store and cannot drop the strlen reads that feed it.
volatile size_t sink;

// Reads up to the terminating NUL, so a text that runs out of its buffer is caught here. Null
// entries are passed over.
void touch(const char* text) {
    if (text != nullptr) {
        sink = sink + std::strlen(text);
    }
}

void touchMenu(const choiceList* menu) {
    if (menu == nullptr) {
        return;
    }
    for (const char* choice : menu->choices) {
        touch(choice);
    }
}

// Goes through the sections directly, then again through the cursor calls. A section may be absent
// and a slot within it empty, so each pointer is tested before use.
void walk(dbRoot* root) {
    touch(root->sdrSum);
    if (root->drvTable) {
        for (const char* name : root->drvTable->names) {
            touch(name);
        }
    }
    if (root->recType) {
        for (const char* name : root->recType->names) {
            touch(name);
        }
    }
    touchMenu(root->convMenu.get());
    if (root->globalMenus) {
        for (const auto& menu : root->globalMenus->menus) {
            touchMenu(menu.get());
        }
    }
    if (root->choiceRec) {
        for (const auto& menus : root->choiceRec->types) {
            if (menus) {
                for (const auto& menu : menus->menus) {
                    touchMenu(menu.get());
                }
            }
        }
    }
    if (root->choiceDev) {
        for (const auto& menu : root->choiceDev->types) {
            if (menu) {
                for (const char* text : menu->texts) {
                    touch(text);
                }
            }
        }
    }
    if (root->devSup) {
        for (const auto& list : root->devSup->types) {
            if (list) {
                for (const char* name : list->names) {
                    touch(name);
                }
            }
        }
    }
    if (root->valTables) {
        for (const auto& table : root->valTables->tables) {
            if (table) {
                touch(table->name);
            }
        }
    }
    if (root->recDes) {
        for (const auto& des : root->recDes->types) {
            if (des) {
                for (const auto& field : des->fields) {
                    if (field) {
                        touch(field->prompt);
                        touch(field->fldName);
                    }
                }
            }
        }
    }
    // The generator's path: every record type, its fields, and its records.
    ownedCursor owned(root);
    dbCursor* cursor = owned.get();
    // In these loops a status of 0 means the cursor stands on an entry; any other value ends the
    // loop.
    for (int32_t status = dbFirstRecType(cursor); status == 0; status = dbNextRecType(cursor)) {
        touch(dbGetRecTypeName(cursor));
        for (int32_t field = dbGotoFirstField(cursor, 0); field == 0;
             field = dbGotoNextField(cursor, 0)) {
            touch(dbCurrentFieldName(cursor));
        }
        for (int32_t record = dbGotoFirstRecord(cursor); record == 0;
             record = dbGotoNextRecord(cursor)) {
            touch(dbCurrentRecordName(cursor));
            // The result is ignored because the lookup itself is under test, whether or not the
            // type has such a field.
            dbFindField(cursor, "VAL");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // fmemopen may refuse a size of zero, so empty input is read from /dev/null, which is at end
    // of file at once. The const_cast is sound because mode "rb" only reads the buffer.
    FILE* stream = size == 0 ? std::fopen("/dev/null", "rb")
                             : fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (stream == nullptr) {
        return 0;
    }
    // A new root for each input keeps one run's definitions out of the next.
    const ownedRoot root = newOwnedRoot();
    // After a failed read the root is not walked, only released on return, which exercises the
    // cleanup of whatever was loaded.
    if (dbRead(root.get(), stream) == 0) {
        walk(root.get());
    }
    (void)std::fclose(stream);
    return 0;
}
