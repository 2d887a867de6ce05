// The disassembler against SDCC's assembler: every opcode form the core runs is disassembled,
// the text assembled again with sdasz80, and the listing must give back the same bytes at the
// same addresses. Forms the assembler has no text for are checked against a table of ours.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "debug/disassembler.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/text_file.h"

namespace {

// Builds Z80 instruction forms, disassembles them and checks the text by a round trip through
// sdasz80 and sdldz80, with two tables of expected results beside it. Forms are laid end to end
// from address 0 and written to the source in the same order, so a form's pc is also where its
// linked bytes must land. The linker's Intel hex output is loaded into an image and compared form
// by form. The tables check text, length, flow, targets and step lengths without the assembler.
struct Form {
  std::vector<uint8_t> bytes;
  uint16_t pc = 0;
  Instruction in;
};

// Every form with the given operand bytes: unprefixed, CB, ED, DD/FD and DDCB/FDCB.
std::vector<Form> every_form(uint8_t n, uint8_t d) {
  std::vector<std::vector<uint8_t>> raw;
  for (int op = 0; op < 256; ++op) {
    // These four bytes are prefixes, and the loops below enumerate what follows them. That leaves
    // 252 unprefixed forms.
    if (op == 0xCB || op == 0xDD || op == 0xED || op == 0xFD) continue;
    raw.push_back({static_cast<uint8_t>(op), n, 0x34, 0x56});
  }
  for (int op = 0; op < 256; ++op) raw.push_back({0xCB, static_cast<uint8_t>(op), 0, 0});
  for (int op = 0; op < 256; ++op) raw.push_back({0xED, static_cast<uint8_t>(op), n, 0x34});
  for (const uint8_t prefix : {uint8_t{0xDD}, uint8_t{0xFD}}) {
    for (int op = 0; op < 256; ++op) {
      if (op == 0xCB) continue;
      raw.push_back({prefix, static_cast<uint8_t>(op), d, n});
    }
    // After an index prefix and CB the displacement comes before the opcode byte, so op is last
    // here.
    for (int op = 0; op < 256; ++op) raw.push_back({prefix, 0xCB, d, static_cast<uint8_t>(op)});
  }
  std::vector<Form> forms;
  // Forms are packed without gaps because the text of a relative jump depends on pc, and the
  // assembler will place the lines the same way. The 1786 forms at up to four bytes take at most
  // 7144 bytes, so pc does not wrap.
  uint16_t pc = 0;
  for (auto& bytes : raw) {
    Form f;
    f.bytes = bytes;
    f.pc = pc;
    f.in = disassemble(bytes.data(), pc);
    // Raw entries are four bytes whatever the form needs. The unused tail is cut here: a nop keeps
    // 00 and drops the three operand bytes.
    f.bytes.resize(f.in.length);
    pc = static_cast<uint16_t>(pc + f.in.length);
    forms.push_back(std::move(f));
  }
  return forms;
}

std::string hex_bytes(const std::vector<uint8_t>& bytes) {
  std::string out;
  // Room for two digits, the space and the terminating zero.
  char b[4];
  for (uint8_t v : bytes) {
    std::snprintf(b, sizeof b, "%02X ", v);
    out += b;
  }
  return out;
}

// The bytes of an Intel hex file in a 64 KB image (unwritten bytes stay as they were).
void load_hex(const std::string& text, std::vector<uint8_t>& image, std::vector<bool>& written) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // The shortest record is the colon and five bytes in hex (count, two of address, type,
    // checksum), which makes 11 characters.
    if (line.size() < 11 || line[0] != ':') continue;
    // Byte i starts at character 1 + 2 * i, so the first data byte, index 4, is read from
    // characters 9 and 10.
    const auto byte_at = [&](size_t i) { return static_cast<uint8_t>(std::stoul(line.substr(1 + 2 * i, 2), nullptr, 16)); };
    const unsigned count = byte_at(0);
    const unsigned address = (byte_at(1) << 8) | byte_at(2);
    // Type 0 is data. The end record and other types put nothing in the image.
    if (byte_at(3) != 0) continue;
    for (unsigned k = 0; k < count; ++k) {
      image[(address + k) & 0xFFFF] = byte_at(4 + k);
      // Tells an assembled zero from an address no record covered, which also reads as zero in the
      // image.
      written[(address + k) & 0xFFFF] = true;
    }
  }
}

TEST(Disassembler, EveryDocumentedFormAssemblesBackToItsBytes) {
#if !defined(VTRN_SDASZ80) || !defined(VTRN_SDLDZ80)
  GTEST_SKIP() << "sdasz80 or sdldz80 not found";
#else
  // The displacements are +5 and -5, so both signs of an indexed operand and of its text are
  // assembled.
  for (const uint8_t d : {uint8_t{0x05}, uint8_t{0xFB}}) {
    const std::vector<Form> forms = every_form(0x12, d);
    TempDir dir;
    std::ofstream source(dir / "forms.s");
    source << "\t.module forms\n\t.area CODE (ABS)\n\t.org 0\n";
    for (size_t i = 0; i < forms.size(); ++i) {
      // The assembler's own text for undocumented forms does not exist: their bytes keep the place.
      if (forms[i].in.undocumented) {
        source << "\t.db ";
        // The cast matters: a uint8_t would be streamed as a character, not as a number.
        for (size_t k = 0; k < forms[i].bytes.size(); ++k) source << (k ? ", " : "") << int(forms[i].bytes[k]);
        source << "\n";
      } else {
        source << "\t" << forms[i].in.text << "\n";
      }
    }
    // Closing flushes the source before the assembler opens it.
    source.close();
    const ProcessResult as = run_process(VTRN_SDASZ80, {"-l", "-o", (dir / "forms.rel").string(), (dir / "forms.s").string()});
    ASSERT_EQ(as.exit_code, 0) << as.out << as.err;
    // Relative jumps to a number are resolved by the linker, so the linked bytes are compared.
    const ProcessResult ld = run_process(VTRN_SDLDZ80, {"-n", "-i", (dir / "forms.ihx").string(), (dir / "forms.rel").string()});
    ASSERT_EQ(ld.exit_code, 0) << ld.out << ld.err;
    std::vector<uint8_t> image(0x10000, 0);
    std::vector<bool> written(0x10000, false);
    load_hex(read_text(dir / "forms.ihx"), image, written);
    size_t checked = 0;
    for (const Form& f : forms) {
      std::vector<uint8_t> assembled;
      for (size_t k = 0; k < f.bytes.size(); ++k) {
        ASSERT_TRUE(written[(f.pc + k) & 0xFFFF]) << f.in.text;
        assembled.push_back(image[(f.pc + k) & 0xFFFF]);
      }
      EXPECT_EQ(hex_bytes(assembled), hex_bytes(f.bytes)) << f.in.text;
      checked += f.in.undocumented ? 0 : 1;
    }
    // Guards against a disassembler that marks too much as undocumented, since those forms go out
    // as raw bytes and match whatever their text says.
    EXPECT_GT(checked, 1200u);
  }
#endif
}

TEST(Disassembler, UndocumentedFormsHaveOurText) {
  struct Case {
    std::vector<uint8_t> bytes;
    const char* text;
  };
  // In FD CB FB 37 the displacement 0xFB is -5 and the low three bits of 0x37 select a, giving
  // "sll -5 (iy), a". Word operands are low byte first, so 34 12 reads as 0x1234.
  const Case cases[] = {
      {{0xDD, 0x7C}, "ld a, ixh"},
      {{0xFD, 0x6F}, "ld iyl, a"},
      {{0xDD, 0x26, 0x12}, "ld ixh, #0x12"},
      {{0xDD, 0x65}, "ld ixh, ixl"},
      {{0xDD, 0x84}, "add a, ixh"},
      {{0xCB, 0x30}, "sll b"},
      {{0xDD, 0xCB, 0x05, 0x00}, "rlc 5 (ix), b"},
      {{0xFD, 0xCB, 0xFB, 0x37}, "sll -5 (iy), a"},
      {{0xDD, 0xCB, 0x05, 0x87}, "res 0, 5 (ix), a"},
      {{0xDD, 0xCB, 0x05, 0xC1}, "set 0, 5 (ix), c"},
      {{0xDD, 0xCB, 0x05, 0x41}, "bit 0, 5 (ix)"},
      {{0xED, 0x70}, "in f, (c)"},
      {{0xED, 0x71}, "out (c), #0"},
      {{0xED, 0x4C}, "neg"},
      {{0xED, 0x55}, "retn"},
      {{0xED, 0x6E}, "im 0"},
      {{0xED, 0x63, 0x34, 0x12}, "ld (0x1234), hl"},
  };
  for (const Case& c : cases) {
    uint8_t bytes[4] = {};
    for (size_t i = 0; i < c.bytes.size(); ++i) bytes[i] = c.bytes[i];
    const Instruction in = disassemble(bytes, 0);
    EXPECT_STREQ(in.text, c.text) << hex_bytes(c.bytes);
    EXPECT_EQ(in.length, c.bytes.size()) << c.text;
  }
}

TEST(Disassembler, FlowTargetsAndStepLengths) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint16_t pc;
    Flow flow;
    bool conditional;
    uint16_t target;
    uint8_t step;
  };
  // Relative targets count from the next instruction: 18 FE at 0x200 goes to 0x200 + 2 - 2 =
  // 0x200, and 10 05 to 0x200 + 2 + 5 = 0x207. A restart's target is in its opcode: 0xFF & 0x38 =
  // 0x38.
  const Case cases[] = {
      {{0xCD, 0x34, 0x12}, 0x100, Flow::call, false, 0x1234, 3},
      {{0xC4, 0x34, 0x12}, 0x100, Flow::call, true, 0x1234, 3},
      {{0x18, 0xFE}, 0x200, Flow::jump, false, 0x200, 2},
      {{0x10, 0x05}, 0x200, Flow::jump, true, 0x207, 2},
      {{0xFF}, 0x10, Flow::restart, false, 0x38, 1},
      {{0xC9}, 0x10, Flow::ret, false, 0, 1},
      {{0xED, 0xB0}, 0x10, Flow::repeat, false, 0, 2},
      {{0x76}, 0x10, Flow::halt, false, 0, 1},
      {{0xDD, 0x00}, 0x10, Flow::plain, false, 0, 2},            // the prefix runs with the nop
      {{0xDD, 0x01, 0x34, 0x12}, 0x10, Flow::plain, false, 0, 4},
  };
  for (const Case& c : cases) {
    uint8_t bytes[4] = {};
    for (size_t i = 0; i < c.bytes.size(); ++i) bytes[i] = c.bytes[i];
    const Instruction in = disassemble(bytes, c.pc);
    EXPECT_EQ(in.flow, c.flow) << in.text;
    EXPECT_EQ(in.conditional, c.conditional) << in.text;
    // Rows without a target hold 0 as a filler, which is not compared.
    if (in.has_target) {
      EXPECT_EQ(in.target, c.target) << in.text;
    }
    EXPECT_EQ(step_length(bytes), c.step) << in.text;
  }
}

}  // namespace
