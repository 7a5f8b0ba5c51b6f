// Bytecode from a file is outside input. These tests feed malformed programs
// and stacks and rely on the sanitizer build to catch any read past the
// program, the stack or a text buffer: every buffer here is allocated at its
// exact size.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "eval/stack.h"
#include "postfix.h"

using namespace evalstack;

namespace {

// The program in a heap block of exactly its length prefix + 2 bytes.
std::vector<char> exact(const std::string &body) {
    std::vector<char> code(body.size() + 2);
    code[0] = char(body.size() & 0xFF);
    code[1] = char(body.size() >> 8);
    std::memcpy(code.data() + 2, body.data(), body.size());
    return code;
}

// Evaluates with a result buffer of exactly 256 bytes, and checks that the
// outcome is one of the defined ones.
short evaluateExact(CQuire &q, const std::vector<char> &code) {
    std::vector<char> text(256, 'z');
    ResultType result{0xEE, 0, text.data()};
    short ret = q.ssEvalForm(0, 0, code.data(), &result);
    EXPECT_TRUE(ret == 0 || ret == 1) << ret;
    if (ret == 0) {
        EXPECT_TRUE(result.type == 0 || result.type == 1 || result.type == 2 ||
                    result.type == 32 || result.type == 128)
            << int(result.type);
    }
    if (ret == 0 && result.type == 32) {
        EXPECT_NE(std::memchr(text.data(), 0, 256), nullptr);
    }
    return ret;
}

// A 1023-byte stack: any look at byte 1023 is caught by the sanitizer.
struct ShortStack {
    std::vector<unsigned char> bytes = std::vector<unsigned char>(kEmptyTop, 0);
    short top = kEmptyTop;
    unsigned char *data() { return bytes.data(); }
};

}  // namespace

using Bounds = EvalTest;

// Every prefix of a valid program lacks its end opcode and fails; nothing
// past the given length is read.
TEST_F(Bounds, TruncatedProgramsFail) {
    const char *programs[] = {
        "2.5 C1 + A1..B2 @SUM/1 *",
        "\"abcdef\" \"gh\" & \"x\" =",
        "1 -7 @MOD 3 neg 1 @NA @IF paren plus",
        "na err + B1 @ISSTRING",
    };
    for (const char *p : programs) {
        std::string body = postfix::assemble(p).body() + char(0x03);
        ASSERT_EQ(evaluateExact(q, exact(body)), 0) << p;
        for (size_t length = 0; length < body.size(); ++length) {
            ErrorRecorder errors;
            EXPECT_EQ(evaluateExact(q, exact(body.substr(0, length))), 1) << p << " cut at " << length;
            EXPECT_EQ(errors.messages.size(), 1u);
        }
    }
}

// The length prefix, not the bytes that happen to follow, ends the program.
TEST_F(Bounds, LengthPrefixBoundsTheProgram) {
    std::string code = Bytecode().integer(1).code();  // 05 01 00 03
    code[0] = 3;                                      // the end opcode lies outside
    EXPECT_EQ(evaluateCode(q, code).ret, 1);
}

TEST_F(Bounds, EmptyResultsFail) {
    ErrorRecorder errors;
    EXPECT_EQ(evaluateExact(q, exact(std::string())), 1);
    EXPECT_EQ(evaluateExact(q, exact(std::string(1, char(0x03)))), 1);
    ASSERT_EQ(errors.messages.size(), 2u);
    EXPECT_EQ(errors.messages[1], "Formula ends with an empty stack");
}

// Count bytes are signed; a negative count, or one naming more entries than
// the stack holds, makes the call unusable.
TEST_F(Bounds, CountBytesBeyondTheStack) {
    const Row rows[] = {
        {"more arguments than pushed", "1 2 @SUM/5", fails()},
        {"count 127 on an empty stack", "@SUM/127", fails()},
        {"count byte 0xFF", "1 @SUM/-1", fails()},
        {"count byte 0x80", "1 2 @MAX/-128", fails()},
        {"a fixed count on too short a stack", "1 @MOD", fails()},
        {"a one-argument function on an empty stack", "@ABS", fails()},
        {"an operator on an empty stack", "+", fails()},
        {"a binary operator with one operand", "1 =", fails()},
        {"concatenation with one operand", "\"a\" &", fails()},
        {"count 0 is fine", "@SUM/0", num(0)},
    };
    run(rows);
}

// Called directly with counts larger than the stack, readers stop at the
// bottom: the sanitizer sees no read of byte 1023.
TEST_F(Bounds, DirectCallsStopAtTheBottom) {
    using Handler = short (CQuire::*)(unsigned char *, short *, short, ResultType *);
    const Handler handlers[] = {&CQuire::ssAtSUM,  &CQuire::ssAtCOUNT, &CQuire::ssAtVAR,
                                &CQuire::ssAtSTD,  &CQuire::ssAtIF,    &CQuire::ssAtMOD,
                                &CQuire::ssAtSQRT, &CQuire::ssAtISNA,  &CQuire::ssAtAPP};
    for (Handler h : handlers) {
        ShortStack s;
        pushInteger(q, s.data(), &s.top, 4);
        pushCell(q, s.data(), &s.top, 2, 0);
        char text[256];
        ResultType result{0, 0, text};
        short argc = h == &CQuire::ssAtIF ? 3 : (h == &CQuire::ssAtMOD ? 2 : 50);
        (q.*h)(s.data(), &s.top, argc, &result);
        EXPECT_LE(s.top, kEmptyTop);
    }
    ShortStack s;
    short types[10];
    double values[10];
    pushInteger(q, s.data(), &s.top, 4);
    EXPECT_EQ(q.ssGetAllArgs(s.data(), &s.top, types, values, nullptr, 10), 7);
    EXPECT_EQ(s.top, kEmptyTop);
    for (unsigned char op : {0x09, 0x08}) {
        ShortStack empty;
        EXPECT_EQ(q.ssFileArith(empty.data(), &empty.top, op), 7);
    }
    for (unsigned char op : {0x0E, 0x16}) {
        ShortStack empty;
        EXPECT_EQ(q.ssFileLogical(empty.data(), &empty.top, op), 7);
    }
    ShortStack empty;
    EXPECT_EQ(q.ssFileStrCat(empty.data(), &empty.top, 0x18), 7);
}

// An entry whose payload would reach byte 1023, or a position outside the
// stack, reads as unusable and ends the reading at the bottom.
TEST_F(Bounds, EntriesRunningPastTheStack) {
    struct Case {
        const char *name;
        short pos;
        std::vector<unsigned char> bytes;  // written from pos on
    } cases[] = {
        {"number at 1022", 1022, {ENTRY_NUMBER}},
        {"range at 1016", 1016, {ENTRY_RANGE, 0, 0, 0, 0, 0, 0}},
        {"string without its NUL", 1019, {ENTRY_STRING, 'a', 'b', 'c'}},
        {"integer at 1021", 1021, {ENTRY_INTEGER, 1}},
        {"the bottom", 1023, {}},
        {"a negative position", -4, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShortStack s;
        for (size_t i = 0; i < c.bytes.size(); ++i) s.bytes[c.pos + i] = c.bytes[i];
        OperandType op;
        short pos = c.pos;
        q.ssGetArgValue(&op, s.data(), &pos, 1);
        EXPECT_EQ(op.type, 7);
        EXPECT_EQ(pos, kEmptyTop);
    }
}

TEST_F(Bounds, LongTextsAreCutAt255) {
    const std::string s300(300, 'a'), s200a(200, 'a'), s200b(200, 'b');
    q.ssPutLabel(0, 5, s300.c_str());
    const std::string s255(255, 'a');
    EXPECT_EQ(evaluate(q, "\"" + s300 + "\"").text, s255);
    EXPECT_EQ(evaluate(q, "A6").text, s255);
    EXPECT_EQ(evaluate(q, "1 A6 0 @IF").text, s255);
    EXPECT_EQ(evaluate(q, "\"" + s200a + "\" \"" + s200b + "\" &").text,
              s200a + std::string(55, 'b'));
    EXPECT_EQ(evaluate(q, "\"" + s300 + "\" A6 =").value, 1);

    ShortStack s;
    pushCell(q, s.data(), &s.top, 0, 5);
    OperandType op;
    q.ssGetArgValue(&op, s.data(), &s.top, 0);
    EXPECT_EQ(std::string(op.text), s255);
}

// Random programs, mostly made of real opcodes: each ends with 0 or 1 and
// never reads outside its bytes, its stack or its buffers.
TEST_F(Bounds, RandomProgramsAreSafe) {
    q.ssPutLabel(0, 5, std::string(300, 'w').c_str());
    std::mt19937 random(20240611);
    const unsigned char common[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x08, 0x09, 0x0C,
                                    0x0D, 0x0E, 0x12, 0x14, 0x16, 0x18, 0x21, 0x23, 0x2F, 0x31,
                                    0x3B, 0x50, 0x51, 0x52, 0x57, 0x58, 0x72, 0xFD, 0xFE};
    int succeeded = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string body;
        int length = int(random() % 48);
        for (int i = 0; i < length; ++i) {
            unsigned r = random();
            if (r % 3 == 0)
                body += char(common[(r >> 8) % sizeof common]);
            else if (r % 3 == 1)
                body += char((r >> 8) % 8);  // small operands: cells inside the fixture
            else
                body += char(r >> 8);
        }
        if (random() % 2) body += char(0x03);
        succeeded += evaluateExact(q, exact(body)) == 0;
    }
    EXPECT_GT(succeeded, 100) << "the programs should reach real work sometimes";
}
