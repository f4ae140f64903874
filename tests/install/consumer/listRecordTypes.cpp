// A program of a site's own, built against the installed library: lists the
// record types of a binary definition file with their field counts and
// records, through the cursor operations.
#include "dbStaticLib.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        (void)std::fprintf(stderr, "usage: listRecordTypes <file.kymsdr>\n");
        return 2;
    }
    FILE* input = std::fopen(argv[1], "rb");
    if (input == nullptr) {
        (void)std::fprintf(stderr, "Error opening file %s\n", argv[1]);
        return 1;
    }
    dbRoot* root = dbNewRoot();
    const int32_t status = dbRead(root, input);
    (void)std::fclose(input);
    if (status != 0) {
        errPrintf(status, "listRecordTypes", __LINE__, "dbRead");
        dbDeleteRoot(root);
        return 1;
    }

    dbCursor* cursor = dbNewCursor(root);
    std::printf("%d record types\n", dbGetNRecTypes(cursor));
    for (int32_t more = dbFirstRecType(cursor); more == 0; more = dbNextRecType(cursor)) {
        const char* name = dbGetRecTypeName(cursor);
        std::printf("%s: %d fields, %d records:", name != nullptr ? name : "(no name)",
                    dbGetNFields(cursor, 0), dbCountRecords(cursor));
        for (int32_t record = dbGotoFirstRecord(cursor); record == 0;
             record = dbGotoNextRecord(cursor)) {
            std::printf(" %s", dbCurrentRecordName(cursor));
        }
        std::printf("\n");
    }
    dbDeleteCursor(cursor);
    dbDeleteRoot(root);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
