// The bytecode interpreter and its argument readers: what each kind of top
// entry becomes, reference decoding, illegal opcodes, the stack limit, and
// reading entries back with ssGetArgValue and ssGetAllArgs.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/diagnostics.h"
#include "eval/stack.h"
#include "postfix.h"

using namespace evalstack;

using Evaluator = EvalTest;

// The cell rows rely on the sheet the fixture fills: A1 is blank, B1 and I1 hold labels, C1 holds
// 2, D1 is ERR and E1 is NA. In the row 1 "x" 3 two entries are still on the stack at the end, and
// they are ignored without an error.
TEST_F(Evaluator, TopEntryBecomesTheResult) {
    const Row rows[] = {
        {"integer", "5", num(5)},
        {"negative integer", "-32768", num(-32768)},
        {"number", "2.5", num(2.5)},
        {"string", "\"abc\"", text("abc")},
        {"NA push", "na", naResult()},
        {"ERR push", "err", errResult()},
        {"blank cell", "A1", blank()},
        {"label cell without its prefix", "B1", text("abc")},
        {"number cell", "C1", num(2)},
        {"ERR cell", "D1", errResult()},
        {"NA cell", "E1", naResult()},
        {"centred label", "I1", text("abc")},
        {"only the top entry counts", "1 \"x\" 3", num(3)},
        {"no-effect opcodes", "paren 7 plus paren", num(7)},
        {"a range cannot be a result", "C1..C1", fails()},
    };
    run(rows);
}

// Number results leave the caller's text alone; cell results of every kind
// write it (empty for non-labels).
TEST_F(Evaluator, TextBufferIsWrittenOnlyForTextAndCells) {
    EXPECT_EQ(evaluate(q, "5").text, "untouched");
    EXPECT_EQ(evaluate(q, "na").text, "untouched");
    EXPECT_EQ(evaluate(q, "C1").text, "");
    EXPECT_EQ(evaluate(q, "A1").text, "");
    Outcome label = evaluate(q, "B1");
    // A label result carries the number 0 beside its text.
    EXPECT_EQ(label.value, 0.0);
}

TEST_F(Evaluator, NullCodeIsTheNumberZero) {
    // All three parts of the result start at values that differ from a numeric zero, so the checks
    // on type and value prove that both were written.
    char text[256] = "untouched";
    ResultType r{0xEE, -1.0, text};
    EXPECT_EQ(q.ssEvalForm(0, 0, nullptr, &r), 0);
    EXPECT_EQ(r.type, 128);
    EXPECT_EQ(r.value, 0.0);
}

// A range left on top makes the evaluation return 1 and report exactly one message.
TEST_F(Evaluator, RangeResultIsReported) {
    ErrorRecorder errors;
    EXPECT_EQ(evaluate(q, "A1..B2").ret, 1);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(errors.messages[0], "Fatal error at return value type");
}

TEST_F(Evaluator, RelativeReferencesWrapAroundTheSheet) {
    // Column 255, row 8191 is the last cell of the sheet, where a step of one back from (0, 0)
    // must land.
    q.ssPutValue(255, 8191, 42);
    q.ssPutValue(4, 9, 7);
    // From (0, 0): one column left is column 255, one row up is row 8191.
    EXPECT_EQ(evaluateCode(q, Bytecode().rawCell(0x80FF, 0x9FFF).code()).value, 42);
    // The same step with more high bits set in the offset: 0x3FFF below the relative bit instead
    // of 0xFF or 0x1FFF. The column keeps its low 8 bits and the row its low 13, so the words
    // again give 255 and 8191.
    EXPECT_EQ(evaluateCode(q, Bytecode().rawCell(0xBFFF, 0xBFFF).code()).value, 42);
    // From (3, 7): +1 column, +2 rows.
    EXPECT_EQ(evaluateCode(q, Bytecode().rawCell(0x8001, 0x8002).code(), 3, 7).value, 7);
    // Absolute words are used unchanged, also against another base.
    EXPECT_EQ(evaluateCode(q, Bytecode().rawCell(4, 9).code(), 100, 100).value, 7);
}

// The top bit of each word marks that part as relative, independently of the other. From (10, 20)
// the pair 0x8005, 20 gives column 10 + 5 = 15 and leaves row 20 alone. From (255, 8191) one step
// forward gives 256 and 8192, which wrap to 0 and 0.
TEST_F(Evaluator, AbsCellDecodesEachPartOnItsOwn) {
    struct Case {
        short baseCol, baseRow;
        uint16_t col, row;
        short wantCol, wantRow;
    } cases[] = {
        {0, 0, 0x80FF, 0x9FFF, 255, 8191},
        {10, 20, 0x8005, 20, 15, 20},
        {10, 20, 5, 0x8003, 5, 23},
        {255, 8191, 0x8001, 0x8001, 0, 0},
        {7, 7, 300, 9000, 300, 9000},  // absolute values are not checked here
    };
    for (const Case &c : cases) {
        // ssAbsCell replaces the words in place, so each case works on copies. A relative word
        // becomes a negative short, its top bit being the sign.
        short col = short(c.col), row = short(c.row);
        EXPECT_EQ(q.ssAbsCell(c.baseCol, c.baseRow, &col, &row), 0);
        EXPECT_EQ(col, c.wantCol);
        EXPECT_EQ(row, c.wantRow);
    }
}

// The number in the message is lower-case hexadecimal without padding, so 0x07 appears as 7 and
// 0x1E as 1e.
TEST_F(Evaluator, IllegalOpcodesFailWithTheirNumber) {
    struct Case {
        unsigned char op;
        const char *message;
    } cases[] = {
        {0x07, "Illegal opcode `7'"},  {0x19, "Illegal opcode `19'"},
        {0x1E, "Illegal opcode `1e'"}, {0x7A, "Illegal opcode `7a'"},
        {0xFC, "Illegal opcode `fc'"}, {0xFF, "Illegal opcode `ff'"},
    };
    for (const Case &c : cases) {
        ErrorRecorder errors;
        // The integer comes first so that a usable entry is already on the stack; the evaluation
        // must fail all the same and not return that 1.
        Outcome o = evaluateCode(q, Bytecode().integer(1).op(c.op).code());
        EXPECT_EQ(o.ret, 1);
        EXPECT_EQ(o.type, 128) << "a failure leaves the type at 128";
        ASSERT_EQ(errors.messages.size(), 1u);
        EXPECT_EQ(errors.messages[0], c.message);
    }
}

// 1014 bytes of entries fit (the top index reaches 9); one byte more does not.
TEST_F(Evaluator, StackHoldsExactly1014Bytes) {
    // Builds entries of known size: a number takes 9 bytes and an NA marker (0xFD) takes 1, so the
    // total is 9 * numbers + naEntries.
    auto pushes = [](int naEntries, int numbers) {
        Bytecode b;
        for (int i = 0; i < numbers; ++i) b.number(i);
        for (int i = 0; i < naEntries; ++i) b.op(0xFD);
        return b.code();
    };
    {
        ErrorRecorder errors;
        EXPECT_EQ(evaluateCode(q, pushes(1014, 0)).ret, 0);
        EXPECT_EQ(evaluateCode(q, pushes(5, 112)).ret, 0);  // 1008 + 5 bytes
        EXPECT_TRUE(errors.messages.empty());
    }
    // Both programs come to 1015 bytes, the second as 112 * 9 + 7, so the limit is on bytes and
    // not on the number of entries or their kind.
    for (const std::string &code : {pushes(1015, 0), pushes(7, 112)}) {
        ErrorRecorder errors;
        EXPECT_EQ(evaluateCode(q, code).ret, 1);
        ASSERT_EQ(errors.messages.size(), 1u);
        EXPECT_EQ(errors.messages[0], "***STACK OVERFLOW IN FORMULA EVALUATION***");
    }
}

// A refused push writes nothing: below index 9 the stack stays as it was.
TEST_F(Evaluator, RefusedPushWritesNothing) {
    ErrorRecorder errors;
    std::vector<unsigned char> stack(kSize, 0xAA);
    // From index 12 a number would need 9 bytes and end at 3, below the limit of 9, so it is
    // refused. An integer needs 3 and ends exactly at 9, which is allowed. After that even the
    // one-byte marker and the empty string, which still has 2 bytes around its text, are refused.
    short top = 12;
    EXPECT_FALSE(pushNumber(q, stack.data(), &top, 1.0));
    EXPECT_EQ(top, 12);
    EXPECT_TRUE(pushInteger(q, stack.data(), &top, 1));
    EXPECT_EQ(top, 9);
    EXPECT_FALSE(pushMarker(q, stack.data(), &top, ENTRY_NA));
    EXPECT_FALSE(pushString(q, stack.data(), &top, "", 0));
    EXPECT_EQ(top, 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(stack[i], 0xAA) << i;
    // One message for each of the three refused pushes.
    EXPECT_EQ(errors.messages.size(), 3u);
}

// ---- ssGetArgValue and ssGetAllArgs -------------------------------------

class ArgReading : public EvalTest {
protected:
    std::vector<unsigned char> stack = std::vector<unsigned char>(kSize, 0);
    short top = kEmptyTop;
    ErrorRecorder errors;  // keeps the stack pushes honest: no overflow expected

    // Pops one entry through ssGetArgValue and moves top past it. The operand is filled with 0x5A
    // beforehand, so a field left unset cannot pass for a zero.
    OperandType read(char expand) {
        OperandType op;
        std::memset(&op, 0x5A, sizeof op);
        q.ssGetArgValue(&op, stack.data(), &top, expand);
        return op;
    }
};

// The byte counts are the full entry sizes, the type byte included: a string takes its length plus
// 2, so "hey" takes 5. Expanding turns a one-cell range into the content of its cell, here 5 from
// H1, while a larger range becomes type 7, the same as an unknown type byte.
TEST_F(ArgReading, EachEntryKindAndWhatItConsumes) {
    struct Case {
        const char *name;
        std::function<void(CQuire &, unsigned char *, short *)> push;
        char expand;
        int bytes;
        unsigned char type;
        // Compared only for types 128, 253 and 254 in rows without a text; elsewhere the 0 is a
        // placeholder. An ERR or NA cell carries the special double, but a bare ERR or NA marker
        // carries 0.
        double value;
        const char *text;
    } cases[] = {
        {"number", [](CQuire &q, unsigned char *s, short *t) { pushNumber(q, s, t, 2.5); }, 0, 9,
         128, 2.5, nullptr},
        {"integer", [](CQuire &q, unsigned char *s, short *t) { pushInteger(q, s, t, -3); }, 0, 3,
         128, -3, nullptr},
        {"string", [](CQuire &q, unsigned char *s, short *t) { pushString(q, s, t, "hey", 3); },
         0, 5, 32, 0, "hey"},
        {"number cell", [](CQuire &q, unsigned char *s, short *t) { pushCell(q, s, t, 2, 0); }, 0,
         5, 128, 2, nullptr},
        {"blank cell", [](CQuire &q, unsigned char *s, short *t) { pushCell(q, s, t, 0, 0); }, 0,
         5, 0, 0, nullptr},
        {"label cell", [](CQuire &q, unsigned char *s, short *t) { pushCell(q, s, t, 1, 0); }, 0,
         5, 32, 0, "abc"},
        {"ERR cell", [](CQuire &q, unsigned char *s, short *t) { pushCell(q, s, t, 3, 0); }, 0,
         5, 254, errDouble(), nullptr},
        {"NA cell", [](CQuire &q, unsigned char *s, short *t) { pushCell(q, s, t, 4, 0); }, 0, 5,
         253, naDouble(), nullptr},
        {"one-cell range expanded",
         [](CQuire &q, unsigned char *s, short *t) { pushRange(q, s, t, 7, 0, 7, 0); }, 1, 9, 128,
         5, nullptr},
        {"one-cell range not expanded",
         [](CQuire &q, unsigned char *s, short *t) { pushRange(q, s, t, 7, 0, 7, 0); }, 0, 9, 2,
         0, nullptr},
        {"larger range expanded",
         [](CQuire &q, unsigned char *s, short *t) { pushRange(q, s, t, 0, 0, 1, 0); }, 1, 9, 7,
         0, nullptr},
        {"NA", [](CQuire &q, unsigned char *s, short *t) { pushMarker(q, s, t, ENTRY_NA); }, 0,
         1, 253, 0, nullptr},
        {"ERR", [](CQuire &q, unsigned char *s, short *t) { pushMarker(q, s, t, ENTRY_ERR); }, 0,
         1, 254, 0, nullptr},
        {"unknown type byte", [](CQuire &q, unsigned char *s, short *t) { pushMarker(q, s, t, 9); },
         0, 1, 7, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        top = kEmptyTop;
        pushInteger(q, stack.data(), &top, 99);  // an entry below, left alone
        c.push(q, stack.data(), &top);
        short before = top;
        OperandType op = read(c.expand);
        // The stack grows downwards, so popping raises top by the size of the entry.
        EXPECT_EQ(top - before, c.bytes);
        EXPECT_EQ(int(op.type), int(c.type));
        if (c.text) {
            EXPECT_STREQ(op.text, c.text);
        } else if (c.type == 128 || c.type == 253 || c.type == 254) {
            EXPECT_EQ(op.value, c.value);
        }
        // Reading the 99 back shows that the entry above was consumed to its exact end; one byte
        // more or less would make this read start in the wrong place.
        OperandType below = read(0);
        EXPECT_EQ(below.value, 99);
    }
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(ArgReading, RangeCornersAreOrderedPerAxis) {
    // Both axes are pushed with the larger coordinate first and must come back with the smaller
    // one in col1 and row1.
    pushRange(q, stack.data(), &top, 5, 9, 2, 3);
    OperandType op = read(0);
    EXPECT_EQ(op.type, 2);
    EXPECT_EQ(op.col1, 2);
    EXPECT_EQ(op.row1, 3);
    EXPECT_EQ(op.col2, 5);
    EXPECT_EQ(op.row2, 9);
}

TEST_F(ArgReading, CellArgumentKeepsItsAddress) {
    pushCell(q, stack.data(), &top, 7, 0);
    OperandType op = read(0);
    EXPECT_EQ(op.col1, 7);
    EXPECT_EQ(op.row1, 0);
}

// Arguments (ERR, 1, NA) in formula order: NA is on top, and ERR, the first
// argument, decides.
TEST_F(ArgReading, AllArgsFirstSpecialArgumentDecides) {
    pushMarker(q, stack.data(), &top, ENTRY_ERR);
    pushInteger(q, stack.data(), &top, 1);
    pushMarker(q, stack.data(), &top, ENTRY_NA);
    short types[3];
    double values[3];
    // Entries are popped from the top, so index 0 of the arrays holds the last argument and index
    // 2 the first. The return value is the special type found at the highest index, ERR here,
    // although NA was read before it.
    EXPECT_EQ(q.ssGetAllArgs(stack.data(), &top, types, values, nullptr, 3), 254);
    EXPECT_EQ(top, kEmptyTop);
    EXPECT_EQ(types[0], 253);
    EXPECT_EQ(types[1], 128);
    EXPECT_EQ(types[2], 254);
    EXPECT_EQ(values[0], 0.0);
    EXPECT_EQ(values[1], 1.0);
}

TEST_F(ArgReading, AllArgsFillsTextsAndExpandsRanges) {
    pushCell(q, stack.data(), &top, 1, 0);             // label abc
    pushRange(q, stack.data(), &top, 2, 0, 2, 0);      // one cell: 2
    pushString(q, stack.data(), &top, "xyz", 3);
    pushRange(q, stack.data(), &top, 0, 0, 3, 3);      // several cells: unusable
    char t0[256] = "old", t1[256] = "old", t3[256] = "old";
    // The slots follow the same top-first order, t0 for the large range and t3 for the label. The
    // null slot belongs to the one-cell range, which yields a number and needs no buffer.
    char *texts[4] = {t0, t1, nullptr, t3};
    short types[4];
    double values[4] = {9, 9, 9, 9};
    // The large range is the only unusable argument, so its type 7 is the result; the remaining
    // arguments are still read and stored.
    EXPECT_EQ(q.ssGetAllArgs(stack.data(), &top, types, values, texts, 4), 7);
    EXPECT_EQ(types[0], 7);
    EXPECT_EQ(types[1], 32);
    // An argument without text empties its buffer, so the old content does not survive.
    EXPECT_STREQ(t0, "");
    EXPECT_STREQ(t1, "xyz");
    EXPECT_EQ(types[2], 128);
    EXPECT_EQ(values[2], 2);
    EXPECT_EQ(types[3], 32);
    EXPECT_STREQ(t3, "abc");
    // A label sets its number to 0, replacing the 9 the array started with.
    EXPECT_EQ(values[3], 0.0);
}

// A blank cell has type 0 and does not count as special. Both the value and the text arrays may be
// null when only the types are wanted.
TEST_F(ArgReading, AllArgsWithoutSpecialsGivesZero) {
    pushInteger(q, stack.data(), &top, 1);
    pushCell(q, stack.data(), &top, 0, 0);
    short types[2];
    EXPECT_EQ(q.ssGetAllArgs(stack.data(), &top, types, nullptr, nullptr, 2), 0);
    EXPECT_EQ(types[0], 0);
}

TEST(SpecialValues, BitPatterns) {
    CQuire q;
    EXPECT_EQ(q.ssErrValue(254), HUGE_VAL);
    EXPECT_EQ(q.ssErrValue(253), -HUGE_VAL);
    EXPECT_EQ(bitsOfDouble(q.ssErrValue(254)), 0x7FF0000000000000ull);
    EXPECT_EQ(bitsOfDouble(q.ssErrValue(253)), 0xFFF0000000000000ull);
    // All exponent bits set with a non-zero fraction is a NaN, which compares unequal even to
    // itself, so this one can only be checked by its bits.
    EXPECT_EQ(bitsOfDouble(q.ssErrValue(255)), 0x7FF1000000000000ull);
}
