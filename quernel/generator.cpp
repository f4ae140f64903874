/*
 * Writes the definition file of one record type, or of the common fields when the type given is
 * dbCommon. quernelRun opens the header, loads the root and finds the type before it opens the
 * output, then makes a scratch record to get at the type's description. Menus are written before
 * the field blocks, because writeRecordMenus fills run.menuNames, which travels to the field
 * writer in the shared runState. A step that fails ends the run with -1.
 */
#include "generator.h"

#include "dbMenuStatement.h"
#include "dbToolInput.h"
#include "fieldBlock.h"
#include "fieldNames.h"
#include "recordTypeChoice.h"

#include <cstring>
#include <memory>
#include <optional>

namespace {

// Five bytes take in the literal's closing NUL, so a longer name that only begins with FLNK does
// not match.
bool isFlnk(const fldDes& field) {
    return std::memcmp(field.fldName, "FLNK", 5) == 0;
}

const fldDes* firstUserOfMenu(const typeDes& type, size_t menuIndex) {
    for (const std::unique_ptr<fldDes>& field : type.fields) {
        // The sign is tested before the cast, since a negative index would turn into a huge
        // size_t. The first match in field order counts, as its name becomes part of the menu's
        // name.
        if (field && field->fieldType == DBF_MENU_RECORD && field->menuIndex >= 0 &&
            static_cast<size_t>(field->menuIndex) == menuIndex) {
            return field.get();
        }
    }
    return nullptr;
}

// The field blocks, between the frame lines unless in commonMode.
bool writeRecordType(runState& run, const typeDes& type) {
    textOutput& output = *run.output;
    const std::vector<std::unique_ptr<fldDes>>& fields = type.fields;
    size_t first = 0;
    if (!run.commonMode) {
        if (!output.print("recordtype(%s) {\n", run.recordTypeName.c_str()) ||
            !output.print("\tinclude \"dbCommon.dbd\" \n")) {
            return false;
        }
        // The fields up to FLNK are the common ones, which the include brings in.
        first = fields.size();
        // With FLNK at index 2 of 5 fields, first becomes 3 and the fields at 3 and 4 are written.
        // Without FLNK it stays at fields.size() and only the frame lines come out.
        for (size_t index = 0; index < fields.size(); ++index) {
            if (fields[index] && isFlnk(*fields[index])) {
                first = index + 1;
                break;
            }
        }
    }
    for (size_t index = first; index < fields.size(); ++index) {
        if (!fields[index]) {
            continue;
        }
        const fieldBlockResult result = writeFieldDefinition(output, *fields[index], run);
        if (result == fieldBlockResult::failed) {
            return false;
        }
        if (run.commonMode && result == fieldBlockResult::written && isFlnk(*fields[index])) {
            break;
        }
    }
    return run.commonMode || output.print("}\n");
}

} // namespace

bool writeRecordMenus(runState& run, const typeDes& type, const recMenus& menus) {
    textOutput& output = *run.output;
    // One entry per menu index; those skipped below stay empty, so positions still match the
    // fields' menuIndex.
    run.menuNames.assign(menus.menus.size(), std::nullopt);
    for (size_t menuIndex = 0; menuIndex < menus.menus.size(); ++menuIndex) {
        const choiceList* menu = menus.menus[menuIndex].get();
        const fldDes* user = firstUserOfMenu(type, menuIndex);
        // An absent menu has nothing to write; its fields name it as undefined.
        if (menu == nullptr || user == nullptr) {
            continue;
        }
        // For type ai and the stored field name VAL plus a blank, the joined text is cut to aiVAL,
        // and the identifier prefix becomes aiVAL_.
        const std::string name = cutAtPaddingBlank(run.recordTypeName + storedFieldName(*user));
        run.menuNames[menuIndex] = name;
        const menuStatement statement{.tool = "quernel",
                                      .kind = "menu",
                                      .name = name,
                                      .identifierPrefix = name + "_",
                                      .menu = menu};
        if (!writeMenuStatement(output, statement, run.err)) {
            return false;
        }
    }
    return true;
}

int quernelRun(int argc, char** argv, const toolIo& io) {
    const errStreamScope reports(io.err);
    if (argc < 3 || argc > 4) {
        (void)std::fprintf(io.err, "usage: quernel <recordtype> <recordtype.h> [<file.kymsdr>]");
        return -1;
    }
    runState run;
    run.recordTypeName = argv[1];
    run.commonMode = std::strcmp(argv[1], "dbCommon") == 0;
    run.out = io.out;
    run.err = io.err;

    const char* headerName = argv[2];
    inputFile headerStream(std::fopen(headerName, "r"));
    if (!headerStream) {
        (void)std::fprintf(io.err, "Error opening file %s\n", headerName);
        return -1;
    }
    const char* inputName = argc == 4 ? argv[3] : defaultDefinitionFile;
    const ownedRoot root = loadDefinition(inputName, io, io.err, "../quernel");
    if (!root) {
        return -1;
    }

    const std::optional<size_t> position =
        chooseRecordType(*root, run.recordTypeName, run.commonMode);
    if (!position) {
        (void)std::fprintf(io.err, "%s not found\n", run.recordTypeName.c_str());
        return -1;
    }

    textOutput output(io.err);
    const std::string outputName =
        run.commonMode ? std::string("dbCommon.dbd") : run.recordTypeName + "Record.dbd";
    // Opened only once the type is known to exist, so a mistyped name does not touch an output
    // file.
    if (!output.open(io.outputDir, outputName)) {
        (void)std::fprintf(io.err, "Error opening file %s\n", outputName.c_str());
        return -1;
    }
    run.output = &output;

    ownedCursor cursor(root.get());
    run.cursor = cursor.get();
    const typeDes* type = nullptr;
    if (const scratchRecord made = makeScratchRecord(cursor.get(), *position, &type);
        made != scratchRecord::made) {
        (void)std::fprintf(io.out, "%s\n", scratchRecordMessage(made));
        return -1;
    }
    // Read after makeScratchRecord, which sets the cursor on the chosen type.
    const size_t typeIndex = static_cast<size_t>(cursor->recTypeIndex);

    headerFile header(headerStream.get(), headerName, io.err);
    run.header = &header;
    // A root without choices, or a type without menus, is no error: the tests run from left to
    // right and skip the menus before anything absent is dereferenced.
    if (!run.commonMode && root->choiceRec && typeIndex < root->choiceRec->types.size() &&
        root->choiceRec->types[typeIndex] &&
        !writeRecordMenus(run, *type, *root->choiceRec->types[typeIndex])) {
        return -1;
    }
    if (!writeRecordType(run, *type)) {
        return -1;
    }
    // `header` reads through this stream, so it is closed only after the last field block.
    headerStream.reset();
    // The result of finish() decides the exit status, so a failure at this last step still gives
    // -1.
    return output.finish() ? 0 : -1;
}
