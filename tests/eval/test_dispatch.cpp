// Function dispatch: how a handler's result becomes one stack entry, where
// that entry lands, and the opcodes that are refused.
#include <cstring>
#include <string>
#include <vector>

#include "eval/stack.h"
#include "postfix.h"

using namespace evalstack;

using Dispatch = EvalTest;

// 32 and 6 are the same text, 128 and 0 the same number.
TEST_F(Dispatch, ResultTypesBecomeEntries) {
    // Each type has its entry size: a number is a tag and 8 bytes, "abc" a tag, three characters
    // and a NUL, ERR and NA a tag alone. Type 7 fails with status 7 and no message, while the
    // unknown 99 returns 0 and is reported.
    struct Case {
        unsigned char type;
        short status;
        int entryBytes;  // 0: nothing pushed
        unsigned char entry;
        bool reported;
    } cases[] = {
        {0, 0, 9, ENTRY_NUMBER, false},   {128, 0, 9, ENTRY_NUMBER, false},
        {6, 0, 5, ENTRY_STRING, false},   {32, 0, 5, ENTRY_STRING, false},
        {253, 0, 1, ENTRY_NA, false},     {254, 0, 1, ENTRY_ERR, false},
        {7, 7, 0, 0, false},              {99, 0, 0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.type));
        ErrorRecorder errors;
        std::vector<unsigned char> stack(kSize);
        short top = kEmptyTop;
        char text[256] = "abc";
        // Every case carries both a value and a text, so the type alone decides which of them is
        // pushed.
        ResultType result{c.type, 4.5, text};
        EXPECT_EQ(pushResult(q, stack.data(), &top, result), c.status);
        // The stack grows downward, so the distance below the empty position is the number of
        // bytes pushed.
        EXPECT_EQ(kEmptyTop - top, c.entryBytes);
        if (c.entryBytes) {
            EXPECT_EQ(stack[top], c.entry);
            if (c.entry == ENTRY_NUMBER) {
                EXPECT_EQ(wk1::readDouble(&stack[top + 1]), 4.5);
            } else if (c.entry == ENTRY_STRING) {
                EXPECT_STREQ(reinterpret_cast<char *>(&stack[top + 1]), "abc");
            }
        }
        if (c.reported) {
            ASSERT_EQ(errors.messages.size(), 1u);
            EXPECT_EQ(errors.messages[0], "Unknown Return Type\n");
        } else {
            EXPECT_TRUE(errors.messages.empty());
        }
    }
}

TEST_F(Dispatch, TextResultOf255CharactersIsPushedWhole) {
    // 255 characters and the NUL fill the 256-byte result text exactly.
    std::string s255(255, 'q');
    Outcome o = evaluate(q, "1 \"" + s255 + "\" 0 @IF");
    ASSERT_EQ(o.ret, 0);
    EXPECT_EQ(o.type, 32);
    EXPECT_EQ(o.text, s255);
}

// The result replaces exactly the handler's arguments: what an enclosing
// call pushed before stays where it was.
TEST_F(Dispatch, ResultTakesThePlaceOfItsArguments) {
    // In the first row the inner @IF turns err, 1, 2 into ERR, leaving 0, ERR, 5 for the outer
    // one, which picks 5. An entry landing one place off would give the outer call the wrong
    // condition or choice.
    const Row rows[] = {
        {"ERR from three arguments", "0 err 1 2 @IF 5 @IF", num(5)},
        {"NA from three arguments", "1 7 na 1 2 @IF @IF", num(7)},
        {"a list function in an enclosing call", "1 7 1 err @SUM/2 @IF", num(7)},
        {"a zero-argument function", "@PI 1 +", num(3.141592653589793 + 1)},
    };
    run(rows);
}

TEST_F(Dispatch, OpcodeAboveTheTableLeavesTheStack) {
    ErrorRecorder errors;
    // The filler 0x11 and the copy taken after the push reveal a write anywhere in the stack, not
    // just at the top.
    std::vector<unsigned char> stack(kSize, 0x11);
    short top = kEmptyTop;
    pushInteger(q, stack.data(), &top, 3);
    std::vector<unsigned char> before = stack;
    EXPECT_EQ(q.ssFileEvalFunc(0, 0, stack.data(), &top, 0x7A, 1), 254);
    EXPECT_EQ(top, kEmptyTop - 3);
    EXPECT_EQ(stack, before);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(errors.messages[0], "not an implemented function");
}

// No opcode of the table is left without its handler: called with its own
// count of plain number arguments, each function gives a value, never the
// unusable result that makes the formula fail.
TEST_F(Dispatch, EveryOpcodeReachesARealHandler) {
    // Only the return value is checked, so a function that answers ERR for arguments of 1 still
    // passes; what must not happen is a failed formula. Functions with a variable count get two
    // arguments and a count byte after the opcode.
    for (int op = wk1::kFirstFunction; op <= wk1::kLastFunction; ++op) {
        const wk1::FunctionInfo *f = wk1::functionByOpcode((unsigned char)op);
        ASSERT_NE(f, nullptr) << op;
        const bool varargs = f->argc == WK1_VARARGS;
        const int argc = varargs ? 2 : f->argc;
        Bytecode b;
        for (int i = 0; i < argc; ++i) b.integer(1);
        if (varargs)
            b.fn((unsigned char)op, int8_t(argc));
        else
            b.fn((unsigned char)op);
        Outcome o = evaluateCode(q, b.code());
        EXPECT_EQ(o.ret, 0) << "@" << f->name;
    }
}

TEST_F(Dispatch, SpecialValueFunctions) {
    // In the last row @APP replaces its own 1 with ERR, so @IF still finds its condition 1 and
    // picks 7.
    const Row rows[] = {
        {"@NA", "@NA", naResult()},
        {"@ERR", "@ERR", errResult()},
        {"@APP", "1 @APP", errResult()},
        {"@APP plus 1", "1 @APP 1 +", errResult()},
        {"@APP consumes its argument", "1 7 1 @APP @IF", num(7)},
    };
    run(rows);
}

TEST_F(Dispatch, UserHandlerGivesNaAndReadsNothing) {
    std::vector<unsigned char> stack(kSize);
    short top = kEmptyTop;
    pushInteger(q, stack.data(), &top, 3);
    char text[256];
    ResultType result{0, 0, text};
    // Called directly, the handler leaves the pushed integer where it is: the position stays three
    // bytes down, one for the tag and two for the value.
    q.ssAtUSER(stack.data(), &top, 1, &result);
    EXPECT_EQ(result.type, 253);
    EXPECT_EQ(bitsOfDouble(result.value), kNaBits);
    EXPECT_EQ(top, kEmptyTop - 3);
}
