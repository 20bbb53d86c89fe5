/*
 * Measures pixel shader byte code and turns it into the text of an ARB fragment program.
 * d3dPixelShaderSize only steps from token to token to find the end, while d3dPixelShaderToArb
 * gives a word array to a Translator, which reads the stream once from front to back. Arithmetic
 * and texture instructions each append a line to a body, and on the way the registers they name
 * are collected as temporaries and the constants set in the code as definitions. The program is
 * put together only after the end token, because the declarations must stand before the body that
 * uses them. Anything the translator does not recognise fails the whole translation.
 */
#include "platform/direct3d/D3dShaderCode.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace platform {

namespace {

// Longer than any shader of the versions the devices take (a 2.0 shader has at most 96
// arithmetic and 32 texture instructions of a handful of tokens each, plus its declarations).
constexpr size_t kMaxShaderTokens = 16384;

// These are the low 16 bits of an instruction token; the bits above them carry lengths and control
// flags, so a token is masked before it is compared with them.
enum Opcode : uint32_t {
    kNop = 0,
    kMov = 1,
    kAdd = 2,
    kSub = 3,
    kMad = 4,
    kMul = 5,
    kRcp = 6,
    kRsq = 7,
    kDp3 = 8,
    kDp4 = 9,
    kMin = 10,
    kMax = 11,
    kSlt = 12,
    kSge = 13,
    kLrp = 18,
    kFrc = 19,
    kDcl = 31,
    kTex = 66,
    kCmp = 88,
    kDef = 81,
    kComment = 0xFFFE,
    kEnd = 0xFFFF,
};

enum RegisterType : uint32_t {
    kTemp = 0,
    kInput = 1,
    kConst = 2,
    kTexture = 3,
    kColorOut = 8,
    kSampler = 10,
};

// The index counts words, not bytes. Copying avoids a 32-bit read from an address that may not be
// aligned.
uint32_t readWord(const uint8_t* bytes, size_t index) {
    uint32_t word;
    std::memcpy(&word, bytes + 4 * index, 4);
    return word;
}

// The type is split over the token: its low three bits sit at bits 28 to 30, its upper two at bits
// 11 and 12. 0xB00F0000 gives 3 (kTexture); 0x800F0800 gives 0 from the top and 8 from bit 11, so
// kColorOut.
uint32_t registerType(uint32_t token) {
    return ((token >> 28) & 0x7) | ((token >> 8) & 0x18);
}

uint32_t registerNumber(uint32_t token) {
    return token & 0x7FF;
}

// Uses to_chars because it ignores the locale, so the decimal mark stays a point, and gives the
// shortest text that reads back as the same float. The text has no terminating zero, hence the
// string built from its end pointer.
std::string number(float value) {
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof(text), value);
    if (error != std::errc())
        return "0";
    std::string out(text, end);
    // The program's grammar has no exponent without a mantissa point and no "inf" or "nan".
    if (out.find_first_of("in") != std::string::npos)
        return "0";
    return out;
}

// One translation of one shader. It keeps the caller's token pointer without copying, so the
// tokens must outlive run, and run is meant for a single call because definitions, temporaries and
// body only grow.
class Translator {
  public:
    Translator(const uint32_t* tokens, size_t count) : tokens(tokens), count(count) {}

    bool run(std::string& program) {
        // The version token has 0xFFFF on top, then major and minor in a byte each: 0xFFFF0101 is
        // 1.1 and 0xFFFF0200 is 2.0.
        if (count < 2 || (tokens[0] >> 16) != 0xFFFF)
            return false;
        major = (tokens[0] >> 8) & 0xFF;
        minor = tokens[0] & 0xFF;
        // 1.4's two phases and 3.0's flow control are beyond what the layer reads.
        if (!((major == 1 && minor >= 1 && minor <= 3) || (major == 2 && minor == 0)))
            return false;
        size_t i = 1;
        bool ended = false;
        while (i < count) {
            uint32_t token = tokens[i];
            uint32_t op = token & 0xFFFF;
            if (token == kD3dShaderEndToken) {
                ended = true;
                break;
            }
            if (op == kComment) {
                // Bits 16 to 30 hold the comment's length in words, without its own token:
                // 0x0002FFFE moves on by 3. A length that runs past the end leaves the loop with
                // ended still false, so the shader is refused.
                i += 1 + ((token >> 16) & 0x7FFF);
                continue;
            }
            // Predicated and other controlled forms are not read.
            if (token & 0x1000'0000u)
                return false;
            size_t next = 0;
            if (!instruction(i, next))
                return false;
            i = next;
        }
        if (!ended)
            return false;
        // The last MOV reads this register even when the body never named it, so it has to be
        // declared in any case. Being a set, temporaries declares a name once however often it was
        // used.
        temporaries.insert(major == 1 ? "r0" : "oc0");
        std::string out = "!!ARBfp1.0\n";
        for (const auto& [name, text] : definitions)
            out += "PARAM " + name + " = " + text + ";\n";
        for (const std::string& name : temporaries)
            out += "TEMP " + name + ";\n";
        out += body;
        out += major == 1 ? "MOV result.color, r0;\n" : "MOV result.color, oc0;\n";
        out += "END\n";
        program = std::move(out);
        return true;
    }

  private:
    bool take(size_t& i, uint32_t& token) {
        if (i >= count)
            return false;
        token = tokens[i++];
        return true;
    }

    // The parameter tokens of an instruction: in 2.0 the instruction says how many; in 1.x they
    // are the tokens with the top bit set that follow it.
    bool parameters(size_t at, size_t& next, std::vector<uint32_t>& out) {
        uint32_t token = tokens[at];
        size_t i = at + 1;
        if (major >= 2) {
            // The length leaves out the instruction token itself. It comes from the byte code, so
            // it is checked against count before the tokens are copied.
            size_t length = (token >> 24) & 0x0F;
            if (i + length > count)
                return false;
            out.assign(tokens + i, tokens + i + length);
            next = i + length;
            return true;
        }
        while (i < count && (tokens[i] & 0x8000'0000u))
            out.push_back(tokens[i++]);
        next = i;
        return true;
    }

    // Gives the program's name for a register and, for those that become temporaries, notes it for
    // the TEMP lines. Ranges are checked here, and a register that can only be read is refused as
    // a destination.
    bool registerName(uint32_t token, bool destination, std::string& name) {
        uint32_t type = registerType(token), index = registerNumber(token);
        switch (type) {
        case kTemp:
            if (index >= 32)
                return false;
            name = "r" + std::to_string(index);
            temporaries.insert(name);
            return true;
        case kInput:
            if (destination || index > 1)
                return false;
            name = index == 0 ? "fragment.color.primary" : "fragment.color.secondary";
            return true;
        case kConst: {
            if (destination || index >= 256)
                return false;
            // Looks only at definitions met so far, so a def has to come before the instructions
            // that use it. With c3 defined the name is d3, otherwise program.env[3], the value set
            // on the device.
            std::string defined = "d" + std::to_string(index);
            name = definitions.count(defined) ? defined : "program.env[" + std::to_string(index) + "]";
            return true;
        }
        case kTexture:
            if (index >= 8)
                return false;
            if (major == 1) { // the texture registers hold what tex sampled
                name = "t" + std::to_string(index);
                temporaries.insert(name);
                return true;
            }
            // In 2.0 this type is the interpolated coordinate itself, which a shader can read but
            // not write.
            if (destination)
                return false;
            name = "fragment.texcoord[" + std::to_string(index) + "]";
            return true;
        case kColorOut:
            // The output can only be written. It goes to a temporary first, which run copies to
            // result.color at the end.
            if (!destination || index != 0 || major < 2)
                return false;
            name = "oc0";
            temporaries.insert(name);
            return true;
        default:
            return false;
        }
    }

    bool destination(uint32_t token, std::string& text, bool& saturate) {
        if (!(token & 0x8000'0000u))
            return false;
        uint32_t modifiers = (token >> 20) & 0xF, shift = (token >> 24) & 0xF;
        // Saturation, partial precision and centroid sampling; no result shift.
        if ((modifiers & ~0x7u) != 0 || shift != 0)
            return false;
        saturate = modifiers & 0x1;
        if (!registerName(token, true, text))
            return false;
        // One bit per component, x lowest: 0x7 adds .xyz and 0x8 adds .w. The full mask is left
        // out, as no suffix means all four; an empty mask therefore has no spelling and is
        // refused.
        uint32_t mask = (token >> 16) & 0xF;
        if (mask == 0)
            return false;
        if (mask != 0xF) {
            text += '.';
            for (int c = 0; c < 4; c++)
                if (mask & (1u << c))
                    text += "xyzw"[c];
        }
        return true;
    }

    // A source; scalar ones take the component the last swizzle slot selects (the replicated one).
    bool source(uint32_t token, std::string& text, bool scalar = false) {
        if (!(token & 0x8000'0000u))
            return false;
        uint32_t modifier = (token >> 24) & 0xF;
        if (modifier > 1) // only negation
            return false;
        // Relative addressing is not read.
        if (token & 0x2000u)
            return false;
        std::string name;
        if (!registerName(token, false, name))
            return false;
        // Four 2-bit slots, the one for x lowest. 0xE4 is 3, 2, 1, 0 from the top down, the plain
        // xyzw order that needs no suffix; 0xFF becomes .wwww, or just .w for a scalar source.
        uint32_t swizzle = (token >> 16) & 0xFF;
        text = modifier == 1 ? "-" + name : name;
        if (scalar) {
            text += '.';
            text += "xyzw"[(swizzle >> 6) & 3];
        } else if (swizzle != 0xE4) {
            text += '.';
            for (int c = 0; c < 4; c++)
                text += "xyzw"[(swizzle >> (2 * c)) & 3];
        }
        return true;
    }

    // Handles the instruction at the given index and sets next to the token after it. A false
    // result ends the translation, so a body left half written does no harm.
    bool instruction(size_t at, size_t& next) {
        uint32_t op = tokens[at] & 0xFFFF;
        if (op == kNop) {
            std::vector<uint32_t> none;
            return parameters(at, next, none) && none.empty();
        }
        if (op == kDef) {
            // dst, then four floats: the floats may have any top bit, so they are counted.
            size_t i = at + 1;
            if (i + 5 > count)
                return false;
            // Only the register's type and number matter here; its mask is not looked at.
            uint32_t token = tokens[i];
            if (registerType(token) != kConst || registerNumber(token) >= 256)
                return false;
            std::string text = "{";
            for (int c = 0; c < 4; c++) {
                float value;
                std::memcpy(&value, &tokens[i + 1 + c], 4);
                text += (c ? ", " : "") + number(value);
            }
            // For c3 with 0.5, 0, 0, 1 this stores "{0.5, 0, 0, 1}" under d3, which run writes as
            // a PARAM line. A second def of the same register replaces the first.
            definitions["d" + std::to_string(registerNumber(token))] = text + "}";
            next = i + 5;
            return true;
        }
        if (op == kDcl) {
            // 2.0 only: a usage token and the register; inputs and samplers need nothing more,
            // but only two-dimensional samplers are read.
            std::vector<uint32_t> params;
            if (major < 2 || !parameters(at, next, params) || params.size() != 2)
                return false;
            uint32_t type = registerType(params[1]);
            // The sampler's kind is in bits 27 to 30 of the usage token: 0x90000000 gives 2, the
            // two-dimensional one.
            if (type == kSampler)
                return ((params[0] >> 27) & 0xF) == 2 && registerNumber(params[1]) < 16;
            return type == kInput || type == kTexture;
        }
        std::vector<uint32_t> params;
        if (!parameters(at, next, params) || params.empty())
            return false;
        std::string dst;
        bool saturate = false;
        if (!destination(params[0], dst, saturate))
            return false;
        const char* suffix = saturate ? "_SAT " : " ";
        if (op == kTex) {
            if (major == 1) {
                if (params.size() != 1 || registerType(params[0]) != kTexture)
                    return false;
                // In 1.x the register number picks both the coordinate set and the texture unit,
                // so tex t1 becomes "TEX t1, fragment.texcoord[1], texture[1], 2D;" when its mask
                // is full.
                std::string unit = std::to_string(registerNumber(params[0]));
                body += std::string("TEX") + suffix + dst + ", fragment.texcoord[" + unit + "], texture[" + unit +
                        "], 2D;\n";
                return true;
            }
            std::string coordinates;
            if (params.size() != 3 || !source(params[1], coordinates) || registerType(params[2]) != kSampler ||
                registerNumber(params[2]) >= 16)
                return false;
            body += std::string("TEX") + suffix + dst + ", " + coordinates + ", texture[" +
                    std::to_string(registerNumber(params[2])) + "], 2D;\n";
            return true;
        }
        // How an instruction is spelled in the program, how many sources it takes, and whether
        // they must be single components, as RCP and RSQ demand.
        struct Form {
            const char* name;
            size_t sources;
            bool scalar;
        };
        static const std::map<uint32_t, Form> forms = {
            {kMov, {"MOV", 1, false}}, {kAdd, {"ADD", 2, false}}, {kSub, {"SUB", 2, false}},
            {kMad, {"MAD", 3, false}}, {kMul, {"MUL", 2, false}}, {kRcp, {"RCP", 1, true}},
            {kRsq, {"RSQ", 1, true}},  {kDp3, {"DP3", 2, false}}, {kDp4, {"DP4", 2, false}},
            {kMin, {"MIN", 2, false}}, {kMax, {"MAX", 2, false}}, {kSlt, {"SLT", 2, false}},
            {kSge, {"SGE", 2, false}}, {kLrp, {"LRP", 3, false}}, {kFrc, {"FRC", 1, false}},
            {kCmp, {"CMP", 3, false}},
        };
        auto form = forms.find(op);
        // The first parameter is the destination, so a MAD with three sources must come with
        // exactly four. This also keeps the source loop inside params.
        if (form == forms.end() || params.size() != 1 + form->second.sources)
            return false;
        std::vector<std::string> sources(form->second.sources);
        for (size_t s = 0; s < sources.size(); s++)
            if (!source(params[1 + s], sources[s], form->second.scalar))
                return false;
        // The devices' cmp takes its second source where the first is at least 0; the program's
        // takes its second where the first is below 0.
        if (op == kCmp)
            std::swap(sources[1], sources[2]);
        // As an example, a saturated mov of a negated, undefined c1 into r0 with mask 0x7 ends up
        // as "MOV_SAT r0.xyz, -program.env[1];".
        std::string line = std::string(form->second.name) + suffix + dst;
        for (const std::string& s : sources)
            line += ", " + s;
        body += line + ";\n";
        return true;
    }

    const uint32_t* tokens;
    size_t count;
    uint32_t major = 0, minor = 0;
    std::map<std::string, std::string> definitions;
    std::set<std::string> temporaries;
    std::string body;
};

} // namespace

// Walks the tokens without judging the instructions, so it also measures major version 3, which
// the translator refuses. For 1.x, a version, a mov with two parameters and the end token are 5
// words, so 20 bytes.
uint32_t d3dPixelShaderSize(const void* code, size_t limit) {
    if (!code)
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(code);
    // The cap bounds the walk when the caller gives no limit. A limit that is no multiple of 4 is
    // rounded down to whole words.
    size_t words = std::min(limit / 4, kMaxShaderTokens);
    if (words < 2)
        return 0;
    uint32_t version = readWord(bytes, 0);
    uint32_t major = (version >> 8) & 0xFF;
    if ((version >> 16) != 0xFFFF || major < 1 || major > 3)
        return 0;
    size_t i = 1;
    while (i < words) {
        uint32_t token = readWord(bytes, i);
        if (token == kD3dShaderEndToken)
            return uint32_t((i + 1) * 4);
        uint32_t op = token & 0xFFFF;
        if (op == kComment) {
            // Comment data may hold any bits, even those of the end token, so it has to be jumped
            // over and not scanned.
            i += 1 + ((token >> 16) & 0x7FFF);
        } else if (major >= 2) {
            i += 1 + ((token >> 24) & 0x0F);
        } else if (op == kDef) {
            i += 6; // the register and four floats of any bit pattern
        } else {
            i++;
            // Stops at the first word with a clear top bit, which is the next instruction or the
            // end token.
            while (i < words && (readWord(bytes, i) & 0x8000'0000u))
                i++;
        }
    }
    return 0;
}

bool d3dPixelShaderToArb(const uint32_t* tokens, size_t count, std::string& program) {
    if (!tokens)
        return false;
    return Translator(tokens, std::min(count, kMaxShaderTokens)).run(program);
}

} // namespace platform
