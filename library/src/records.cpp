// Record instances.
#include "recordStore.h"

// Does nothing without record lists; otherwise destroys them, leaving recLists null.
void dbReleaseRecords(dbRoot* root) {
    if (!root->recLists) {
        return;
    }
    root->recLists.reset();
}
