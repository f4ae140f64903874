// Field blocks: the head line, one attribute line per member that is set, and
// the lines that depend on the field type.
#include "fieldBlock.h"

#include "dbFieldTypes.h"
#include "dbMenuStatement.h"
#include "dbNames.h"
#include "fieldNames.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// By prompt group 1..25; slot 0 is no group.
constexpr const char* promptGroupNames[] = {
    nullptr,      "GUI_COMMON",   "GUI_ALARMS",  "GUI_BITS1",   "GUI_BITS2", "GUI_CALC",
    "GUI_CLOCK",  "GUI_COMPRESS", "GUI_CONVERT", "GUI_DISPLAY", "GUI_HIST",  "GUI_INPUTS",
    "GUI_LINKS",  "GUI_MBB",      "GUI_MOTOR",   "GUI_OUTPUT",  "GUI_PID",   "GUI_PULSE",
    "GUI_SELECT", "GUI_SEQ1",     "GUI_SEQ2",    "GUI_SEQ3",    "GUI_SUB",   "GUI_TIMER",
    "GUI_WAVE",   "GUI_SCAN"};
// Counts the empty slot 0 as well, so it is 26, one above the highest group.
constexpr int promptGroupCount = sizeof promptGroupNames / sizeof promptGroupNames[0];

// Null means that there is no symbolic name for the code; writeFieldDefinition then prints the
// number itself.
const char* specialName(int16_t special) {
    switch (special) {
    case SPC_NOMOD:
        return "SPC_NOMOD";
    case SPC_DBADDR:
        return "SPC_DBADDR";
    case SPC_SCAN:
        return "SPC_SCAN";
    case SPC_HDWLINK:
        return "SPC_HDWLINK";
    case SPC_ALARMACK:
        return "SPC_ALARMACK";
    case SPC_AS:
        return "SPC_AS";
    case SPC_MOD:
        return "SPC_MOD";
    case SPC_RESET:
        return "SPC_RESET";
    case SPC_LINCONV:
        return "SPC_LINCONV";
    case SPC_CALC:
        return "SPC_CALC";
    default:
        return nullptr;
    }
}

// The initial value read as the field's own type, from its first byte.
template <typename T> T initialAs(const fldDes& field) {
    // Refuses to compile for a type wider than the stored bytes, since the copy below would read
    // past them.
    static_assert(sizeof(T) <= sizeof field.initial);
    T value;
    // Copying the bytes avoids the alignment and aliasing trouble of reading them through a cast
    // pointer.
    std::memcpy(&value, field.initial, sizeof value);
    return value;
}

// The menu line of a menu field. An index without a menu still gets its line,
// under a name that says so, rather than losing the field's menu altogether;
// the run says which field it was.
bool writeMenuLine(textOutput& output, const fldDes& field, const runState& run) {
    const int index = field.menuIndex;
    if (field.fieldType == DBF_MENU_GLOBAL) {
        if (index >= 0 && index < GLOBAL_MENU_COUNT) {
            return output.print("\t\tmenu(%s)\n", globalMenuNames[index]);
        }
        (void)std::fprintf(run.err, "quernel: field %s uses global menu %d, which does not exist\n",
                           cutAtPaddingBlank(storedFieldName(field)).c_str(), index);
        return output.print("\t\tmenu(undefinedGlobalMenu%d)\n", index);
    }
    if (field.fieldType == DBF_MENU_CONVERT) {
        return output.print("\t\tmenu(menuConvert)\n");
    }
    // writeRecordMenus fills these names and so has to run before the field blocks are written. A
    // slot without a value stands for a menu that it skipped.
    if (index >= 0 && static_cast<size_t>(index) < run.menuNames.size() &&
        run.menuNames[index].has_value()) {
        return output.print("\t\tmenu(%s)\n", run.menuNames[index]->c_str());
    }
    (void)std::fprintf(run.err, "quernel: field %s uses menu %d, which %s does not have\n",
                       cutAtPaddingBlank(storedFieldName(field)).c_str(), index,
                       run.recordTypeName.c_str());
    return output.print("\t\tmenu(undefinedRecordMenu%d)\n", index);
}

// A real default in the general format: six significant digits where that
// text reads back as the same value (as a float for a float field), else the
// least precision above six that does, so no default changes on the way.
std::string realInitialText(double value, bool isFloat) {
    char text[40];
    // Seventeen significant digits tell any two doubles apart, so a number finds an exact text by
    // then at the latest. For the double 0.1234567, precision 6 gives 0.123457, which reads back
    // differently, and precision 7 gives 0.1234567, which matches. A NaN never compares equal, so
    // the callers keep it out.
    for (int precision = 6; precision <= 17; ++precision) {
        (void)std::snprintf(text, sizeof text, "%.*g", precision, value);
        // A float is judged in its own precision. 0.1f widened to double is about 0.10000000149,
        // yet the text 0.1 reads back as the same float, so six digits are enough; compared as
        // doubles the two would differ.
        const bool exact = isFloat ? std::strtof(text, nullptr) == static_cast<float>(value)
                                   : std::strtod(text, nullptr) == value;
        if (exact) {
            break;
        }
    }
    return text;
}

bool writeUnsigned16Initial(textOutput& output, const fldDes& field) {
    const uint16_t value = initialAs<uint16_t>(field);
    // Zero gets no line and counts as success, because the || skips the print. The cases in
    // writeTypeLines use the same pattern.
    return value == 0 || output.print("\t\tinitial(\"%u\")\n", static_cast<unsigned>(value));
}

// Writes the lines inside a block that writeFieldDefinition has opened and will close. The
// declaration is filled in for DBF_NOACCESS and empty for the other types. The result is written
// or failed, never leftOut, because the head line is already in the output.
fieldBlockResult writeTypeLines(textOutput& output, const fldDes& field, runState& run,
                                const std::string& declaration) {
    bool ok = true;
    switch (field.fieldType) {
    case DBF_STRING:
        ok = output.print("\t\tsize(%d)\n", field.size);
        break;
    case DBF_CHAR: {
        // The scratch record must have the field; a description that the
        // record type's name index does not reach is a broken file.
        if (dbFindField(run.cursor, storedFieldName(field).c_str()) != 0) {
            (void)std::fputs("dbFindField failed\n", run.out);
            return fieldBlockResult::failed;
        }
        // Signedness matters here: the byte 0xFF is written as -1, while the DBF_UCHAR case below
        // writes it as 255.
        const int8_t value = initialAs<int8_t>(field);
        ok = value == 0 || output.print("\t\tinitial(\"%d\")\n", value);
        break;
    }
    case DBF_UCHAR: {
        const uint8_t value = initialAs<uint8_t>(field);
        ok = value == 0 || output.print("\t\tinitial(\"%u\")\n", static_cast<unsigned>(value));
        break;
    }
    case DBF_SHORT: {
        const int16_t value = initialAs<int16_t>(field);
        ok = value == 0 || output.print("\t\tinitial(\"%d\")\n", value);
        break;
    }
    case DBF_USHORT:
    case DBF_ENUM:
    case DBF_DEVICE:
        ok = writeUnsigned16Initial(output, field);
        break;
    case DBF_LONG: {
        const int32_t value = initialAs<int32_t>(field);
        ok = value == 0 || output.print("\t\tinitial(\"%d\")\n", value);
        break;
    }
    case DBF_ULONG: {
        const uint32_t value = initialAs<uint32_t>(field);
        ok = value == 0 || output.print("\t\tinitial(\"%u\")\n", value);
        break;
    }
    case DBF_FLOAT: {
        const float value = initialAs<float>(field);
        // NaN is left out like zero, and realInitialText relies on that.
        ok = value == 0.0f || std::isnan(value) ||
             output.print("\t\tinitial(\"%s\")\n",
                          realInitialText(static_cast<double>(value), true).c_str());
        break;
    }
    case DBF_DOUBLE: {
        const double value = initialAs<double>(field);
        ok = value == 0.0 || std::isnan(value) ||
             output.print("\t\tinitial(\"%s\")\n", realInitialText(value, false).c_str());
        break;
    }
    case DBF_MENU_GLOBAL:
    case DBF_MENU_CONVERT:
    case DBF_MENU_RECORD:
        // The menu line comes first, and the stored value follows as an unsigned 16-bit number if
        // it is not zero. If the menu line cannot be printed, the second call is skipped.
        ok = writeMenuLine(output, field, run) && writeUnsigned16Initial(output, field);
        break;
    case DBF_NOACCESS:
        ok = output.print("\t\textra(\"%s\")\n", declaration.c_str());
        break;
    default: // links have no type lines
        break;
    }
    return ok ? fieldBlockResult::written : fieldBlockResult::failed;
}

} // namespace

// Settles whatever can refuse the field before printing anything, so that leftOut really leaves no
// trace in the output. After that, ok carries the first failed print through the optional lines
// and suppresses the rest. A failure from there on leaves a partial block behind, which is why the
// caller has to end the run.
fieldBlockResult writeFieldDefinition(textOutput& output, const fldDes& field, runState& run) {
    const dbFieldTypeFacts* facts = dbFieldTypeOf(field.fieldType);
    if (facts == nullptr) {
        // No block can describe it; a damaged description ends the run.
        (void)std::fprintf(run.err, "field %s has unknown field type %d\n",
                           storedFieldName(field).c_str(), field.fieldType);
        return fieldBlockResult::failed;
    }
    std::string declaration;
    if (field.fieldType == DBF_NOACCESS) {
        // Looked up before the head line is printed, because a field without a declaration must
        // not leave an opened block. Read errors and a header without a struct end the run
        // instead; findHeaderDeclaration has already reported them.
        const headerDeclaration found = findHeaderDeclaration(*run.header, field);
        if (found.status == declarationStatus::none) {
            return fieldBlockResult::leftOut;
        }
        if (found.status != declarationStatus::found) {
            return fieldBlockResult::failed;
        }
        declaration = declarationText(found.line);
    }

    const std::string name = cutAtPaddingBlank(storedFieldName(field));
    const std::string_view prompt = fieldPrompt(field);
    bool ok = output.print("\tfield(%s,%s) {\n", name.c_str(), facts->name);
    if (ok && !prompt.empty()) {
        warnIfUnquotable(run.err, "quernel",
                         "prompt of field " + name + " of record type " + run.recordTypeName,
                         prompt);
        // The prompt is a view into a fixed-width array and may have no NUL after it, so its
        // length is passed as the precision, which printf takes as an int.
        ok = output.print("\t\tprompt(\"%.*s\")\n", static_cast<int>(prompt.size()), prompt.data());
    }
    if (ok && field.promptGroup != 0) {
        // Group 5 gives GUI_CALC. A group outside 1 to 25, such as 30 or -1, would index past the
        // table and is written as GUI_DISPLAY instead.
        const bool named = field.promptGroup > 0 && field.promptGroup < promptGroupCount;
        ok = output.print("\t\tpromptgroup(%s)\n",
                          named ? promptGroupNames[field.promptGroup] : "GUI_DISPLAY");
    }
    if (ok && field.accessLevel == 0) {
        ok = output.print("\t\tasl(ASL0)\n");
    }
    if (ok && field.special != 0) {
        const char* special = specialName(field.special);
        ok = special != nullptr ? output.print("\t\tspecial(%s)\n", special)
                                : output.print("\t\tspecial(%d)\n", field.special);
    }
    if (ok && field.ppFlag != 0) {
        ok = output.print("\t\tpp(TRUE)\n");
    }
    if (ok && field.hexBase != 0) {
        ok = output.print("\t\tbase(HEX)\n");
    }
    if (ok && field.interest != 0) {
        ok = output.print("\t\tinterest(%d)\n", field.interest);
    }
    if (!ok) {
        return fieldBlockResult::failed;
    }
    // The closing brace is printed only once the type lines have succeeded.
    const fieldBlockResult result = writeTypeLines(output, field, run, declaration);
    if (result != fieldBlockResult::written) {
        return result;
    }
    return output.print("\t}\n") ? fieldBlockResult::written : fieldBlockResult::failed;
}
