#include "boundarySteps.h"

namespace pellum {

using namespace grammar;

void writeRecordLine(outputBuffer& output, std::string_view type, std::string_view name,
                     bool fromHeldText) {
    const std::size_t size = type.size() + name.size() + 15; // "\trecord(" ",\"" "\") {\n"
    output.advanceTo(putRecordLine(output.reserve(size), type, name, fromHeldText));
    output.commit();
}

bool boundarySteps::secondFieldStarted() {
    // Rules 17 and 15 end the first field, its FIELD_NAME is shifted, and
    // rules 18 and 19 start the second; the pass wrote both lines.
    stack_.reduce(17);
    stack_.reduce(15);
    stack_.shift(sFieldName);
    stack_.reduce(18);
    stack_.reduce(19);
    return !stack_.exhausted();
}

bool boundarySteps::recordsCrossed() {
    // As in endRecord and usualRecordBoundary, but the pass wrote the lines.
    stack_.reduce(17);
    stack_.reduce(stack_.state() == sFirstFieldEntry ? 15 : 16);
    stack_.shift(sRecordEnd);
    stack_.reduce(12);
    stack_.reduce(stack_.state() == sFirstRecordBlock ? 11 : 10);
    stack_.reduced(nRecordHead);
    stack_.shift(sFieldName);
    stack_.reduce(18);
    stack_.reduce(19);
    return !stack_.exhausted();
}

// The END_MARK after a field's words; false when the run must stop.
bool boundarySteps::endRecord() {
    // Rule 17 writes the field line, rule 15 or 16 (a first field or a
    // later one) ends the field list, and the END_MARK is shifted.
    fieldLine_.endField();
    stack_.reduce(17);
    stack_.reduce(stack_.state() == sFirstFieldEntry ? 15 : 16);
    stack_.shift(sRecordEnd);
    // Rule 12 ends the record, rule 11 or 10 (a first record or a later
    // one) adds it to the record list.
    output_.append("\t}\n");
    output_.commit();
    stack_.reduce(12);
    stack_.reduce(stack_.state() == sFirstRecordBlock ? 11 : 10);
    return !output_.failed() && !stack_.exhausted();
}

// The FIELD_NAME after a record's head; false when the run must stop.
bool boundarySteps::startFirstField(std::string_view fieldName) {
    // The FIELD_NAME is shifted, rule 18 opens its line, and rule 19 leaves
    // the stack at its words.
    stack_.shift(sFieldName);
    fieldLine_.startField(fieldName, true);
    stack_.reduce(18);
    stack_.reduce(19);
    return !output_.failed() && !stack_.exhausted();
}

int boundarySteps::recordBoundaryByTokens() {
    if (!endRecord()) {
        return stopRun;
    }
    // PV_TAG WORD TYPE_TAG WORD are shifted, and the two words' texts kept.
    struct headToken {
        int token;       // what the head has here
        parserState to;  // the state it is shifted to
        bool textIsKept; // the record line needs its text
    };
    static constexpr headToken head[] = {
        {PV_TAG, sHeadTag, false},
        {WORD, sHeadName, true},
        {TYPE_TAG, sHeadTypeTag, false},
        {WORD, sHeadType, true},
    };
    for (const headToken& expected : head) {
        const int token = scanner_.nextReportToken();
        if (token != expected.token) {
            return token;
        }
        stack_.shift(expected.to);
        if (stack_.exhausted()) {
            return stopRun;
        }
        if (expected.textIsKept) {
            scanner_.copyTokenValue(stack_.value());
        }
    }
    // A fifth WORD is shifted and reduces the head by rule 13 (its text is
    // never read); a FIELD_NAME reduces it by rule 14. Either writes the
    // record line.
    int token = scanner_.nextReportToken();
    if (token != WORD && token != FIELD_NAME) {
        return token;
    }
    const int headRule = token == WORD ? 13 : 14;
    if (headRule == 13) {
        stack_.shift(sHeadExtra);
    }
    if (stack_.exhausted()) {
        return stopRun;
    }
    writeRecordLine(output_, stack_.ruleValue(headRule, 3), stack_.ruleValue(headRule, 1), false);
    stack_.reduce(headRule);
    if (output_.failed()) {
        return stopRun;
    }
    if (headRule == 13) {
        token = scanner_.nextReportToken();
        if (token != FIELD_NAME) {
            return token;
        }
    }
    return startFirstField(scanner_.tokenText()) ? fieldWordsAgain : stopRun;
}

bool boundarySteps::usualRecordBoundary(const recordBoundary& boundary) {
    if (!endRecord()) {
        return false;
    }
    // No token of the head can go wrong: its shifts and rule 13 or 14 leave
    // only the record head, and its line is written from the held text.
    writeRecordLine(output_, boundary.type, boundary.name, true);
    stack_.reduced(nRecordHead);
    if (output_.failed()) {
        return false;
    }
    return startFirstField(boundary.fieldName);
}

} // namespace pellum
