#include "reportParser.h"

#include "boundarySteps.h"
#include "fieldPass.h"
#include "parseStack.h"
#include "reportGrammar.h"

#include <cstdio>
#include <memory>
#include <new>

namespace pellum {
namespace {

using namespace grammar;

void writeText(byteSink& sink, std::string_view text) {
    sink.writeAll(text.data(), text.size());
}

// One run of the parser: its stack of states with their values. The field
// being read is built as a pending line in the output (fieldLineWriter); it
// is committed when the field is reduced and dropped if an error comes first.
class reportParser {
  public:
    reportParser(reportScanner& scanner, outputBuffer& output, byteSink& errors, bool fieldPass)
        : scanner_(scanner), output_(output), errors_(errors), fieldLine_(output),
          fieldPass_(fieldPass), stack_(errors), boundary_(stack_, scanner, output, fieldLine_) {}

    int run();

  private:
    void runAction(int rule);
    int readPastFieldWords();
    int stop();

    reportScanner& scanner_;
    outputBuffer& output_;
    byteSink& errors_;
    fieldLineWriter fieldLine_; // the line of the field being read
    bool fieldPass_;            // field lines are taken by the second pass
    parseStack stack_;          // the parse stack
    boundarySteps boundary_;    // the steps taken at once at boundaries
};

// The output of a rule, written just before it is reduced.
void reportParser::runAction(int rule) {
    switch (rule) {
    case 1:
        output_.append("\n");
        output_.commit();
        break;
    case 12:
        output_.append("\t}\n");
        output_.commit();
        break;
    case 13:
    case 14:
        writeRecordLine(output_, stack_.ruleValue(rule, 3), stack_.ruleValue(rule, 1), false);
        break;
    case 17:
        fieldLine_.endField();
        break;
    case 18:
        fieldLine_.startField(stack_.ruleValue(rule, 0), false);
        break;
    case 21: {
        const std::string& word = stack_.ruleValue(rule, 0);
        fieldLine_.addValueWord(word, word.find('.') != std::string::npos, false);
        break;
    }
    default:
        break;
    }
}

// Most tokens are the words and names of fields, so the two steps that bring
// the stack back to the same field state are taken here directly:
//  - a WORD is shifted and reduced by rules 21 and 20 to value_words again;
//  - a FIELD_NAME after a field that is not the record's first reduces the
//    field by rules 17 and 16, is shifted, and is reduced by rules 18 and 19
//    back to field_start value_words.
// The second pass takes as many of both as it can at once, and the scanner
// a record's end and the next head up to its first field name where they
// have their usual shape, the stack following in steps of their own
// (boundarySteps.h); the tokens they leave are taken here one by one.
// The first other token is returned for the general loop.
int reportParser::readPastFieldWords() {
    // field_list field_start value_words, or record_head in place of the
    // field list in a record's first field.
    bool laterField = stack_.stateBelow(2) == sFieldList;
    for (;;) {
        // In a record's first field the pass may go on past the second
        // field's start only where the stack's steps for it cannot fail:
        // nothing it writes after that may come before their message.
        const bool goOn = !laterField && stack_.hasRoomFor(boundarySteps::secondFieldRoom);
        const bool crossRecords = stack_.hasRoomFor(boundarySteps::recordsCrossedRoom);
        const fieldPassResult taken =
            fieldPass_ ? copyFieldLines(scanner_, fieldLine_, laterField, goOn, crossRecords)
                       : fieldPassResult{};
        if (taken.recordsCrossed) {
            if (!boundary_.recordsCrossed()) {
                return stopRun;
            }
            laterField = false;
        }
        if (taken.secondFieldStarted) {
            if (!boundary_.secondFieldStarted()) {
                return stopRun;
            }
            laterField = true;
            if (!goOn && !taken.recordsCrossed) {
                // The pass stopped right after the second field's name and
                // goes on with its words.
                continue;
            }
        }
        // Where the pass stopped, most often a record's end and the next
        // head follow in their usual shape.
        recordBoundary boundary;
        if (fieldPass_ && !output_.failed() && scanner_.takeRecordBoundary(boundary)) {
            if (!boundary_.usualRecordBoundary(boundary)) {
                return stopRun;
            }
            laterField = false;
            continue;
        }
        int token = scanner_.nextReportToken();
        if (token == END_MARK && fieldPass_ && !output_.failed()) {
            token = boundary_.recordBoundaryByTokens();
            if (token == fieldWordsAgain) {
                laterField = false;
                continue;
            }
            return token;
        }
        if (token == WORD) {
            fieldLine_.addValueWord(scanner_.tokenText(), scanner_.tokenMayHoldLinkOption(), true);
        } else if (token == FIELD_NAME && laterField && !output_.failed()) {
            fieldLine_.endField();
            fieldLine_.startField(scanner_.tokenText(), true);
        } else {
            return token;
        }
    }
}

// Ends the run early: the field being read is not written.
int reportParser::stop() {
    output_.discardPending();
    output_.flush();
    return 1;
}

int reportParser::run() {
    bool haveLookahead = false;
    terminal lookahead = tEnd;
    for (;;) {
        parserState state = stack_.state();
        int rule = onlyReduction[state];
        if (rule == 0) {
            if (!haveLookahead) {
                const int token =
                    state == sValueWords ? readPastFieldWords() : scanner_.nextReportToken();
                if (token == stopRun) {
                    return stop();
                }
                // The field pass may have taken the stack on to a later state.
                state = stack_.state();
                if (token == SCAN_FAILED) {
                    stop();
                    writeText(errors_, scanner_.failureMessage());
                    writeText(errors_, "\n");
                    return 1;
                }
                lookahead = terminalOf(token);
                haveLookahead = true;
            }
            const parserAction action = actions[state][lookahead];
            if (action == acceptAction) {
                return 0;
            }
            if (action == err) {
                stop();
                reportSyntaxError(scanner_, errors_);
                return 1;
            }
            if (action > 0) {
                stack_.shift(static_cast<parserState>(action));
                if (stack_.exhausted()) {
                    return stop();
                }
                if (lookahead == tWord || lookahead == tFieldName) {
                    scanner_.copyTokenValue(stack_.value());
                }
                haveLookahead = false;
                continue;
            }
            rule = -action;
        }
        runAction(rule);
        if (output_.failed()) {
            return stop();
        }
        stack_.reduce(rule);
        if (stack_.exhausted()) {
            return stop();
        }
    }
}

} // namespace

void reportSyntaxError(const reportScanner& scanner, byteSink& errors) {
    char prefix[48];
    const int length = std::snprintf(
        prefix, sizeof prefix, "Error line %lld : ", static_cast<long long>(scanner.lineCount()));
    std::string line(prefix, static_cast<std::size_t>(length));
    line.append(scanner.tokenText());
    line.push_back('\n');
    writeText(errors, line);
}

int parseReport(reportScanner& scanner, byteSink& outputSink, byteSink& errors, bool fieldPass) {
    int status = 1;
    bool outOfMemory = false;
    std::unique_ptr<outputBuffer> output;
    try {
        output = std::make_unique<outputBuffer>(outputSink);
        auto parser = std::make_unique<reportParser>(scanner, *output, errors, fieldPass);
        status = parser->run();
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    // What was converted before any failure is kept, but not a field line
    // that was not finished.
    if (output) {
        output->discardPending();
    }
    const bool written = !output || output->flush();
    if (outOfMemory) {
        writeText(errors, "out of dynamic memory\n");
        status = 1;
    }
    if (!written) {
        const std::string reason = outputSink.failureReason();
        std::string message = "error writing standard output";
        if (!reason.empty()) {
            message += ": " + reason;
        }
        writeText(errors, message + "\n");
        status = 1;
    }
    return status;
}

} // namespace pellum
