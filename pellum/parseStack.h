// The parser's stack and the grammar's two steps on it, shifting a token
// and reducing by a rule. The table loop (reportParser.cpp) takes them as
// its tables say; the steps at a field's or a record's boundary
// (boundarySteps.h) take the same ones in the order the grammar would.
// What a rule writes is left to the caller: the loop writes it from the
// values kept here, the boundary steps mostly from the scanner's held text.
#pragma once

#include "reportGrammar.h"
#include "reportIo.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace pellum {

class parseStack {
  public:
    static constexpr std::size_t room = 500;

    explicit parseStack(byteSink& errors) : errors_(errors) {}

    grammar::parserState state() const { return states_[top_]; }
    // Every state from the bottom up.
    std::span<const grammar::parserState> states() const { return {states_.data(), top_ + 1}; }
    // The state `depth` entries below the current one.
    grammar::parserState stateBelow(std::size_t depth) const { return states_[top_ - depth]; }
    // The value of the current entry, for the text of the token just shifted.
    std::string& value() { return values_[top_]; }
    // The value of symbol `symbol` (from 0) of the right side of `rule`,
    // which the stack's top entries hold, before the rule is reduced.
    const std::string& ruleValue(int rule, std::size_t symbol) const {
        return values_[top_ + 1 - grammar::rules[rule].rightLength + symbol];
    }

    // Pushes `to`. When there is no room, the message is written and the
    // stack stays full and exhausted(): callers check once per step, as
    // with a failed write of the output.
    void shift(grammar::parserState to) {
        if (top_ + 1 >= room) {
            exhaust();
            return;
        }
        states_[++top_] = to;
    }

    // Pops the right side of `rule` and pushes the state that its left side
    // leads to from the state below. The entry of the right side's first
    // symbol keeps that symbol's value as the left side's. Only an empty
    // right side makes the stack grow.
    void reduce(int rule) {
        const grammar::grammarRule& reduced = grammar::rules[rule];
        if (reduced.rightLength == 0) {
            shift(grammar::gotoState(state(), reduced.leftSide));
            return;
        }
        top_ -= reduced.rightLength;
        states_[top_ + 1] = grammar::gotoState(states_[top_], reduced.leftSide);
        ++top_;
    }

    // The same for a nonterminal whose tokens were all taken at once and
    // never pushed: the state it leads to is pushed.
    void reduced(grammar::nonterminal symbol) { shift(grammar::gotoState(state(), symbol)); }

    // A shift found no room.
    bool exhausted() const { return exhausted_; }
    // Whether `entries` more shifts would all find room.
    bool hasRoomFor(std::size_t entries) const { return top_ + entries < room; }

  private:
    // Out of line: the steps that may call it stay small.
    [[gnu::cold, gnu::noinline]] void exhaust() {
        static constexpr std::string_view message = "parse stack exhausted\n";
        if (!exhausted_) {
            errors_.writeAll(message.data(), message.size());
        }
        exhausted_ = true;
    }

    byteSink& errors_;                                // where a full stack is reported
    bool exhausted_ = false;                          // a shift found no room
    std::size_t top_ = 0;                             // index of the current state
    std::array<grammar::parserState, room> states_{}; // states_[0] is sStart
    std::array<std::string, room> values_{};          // one text per entry
};

} // namespace pellum
