// Z80 disassembler in the syntax of SDCC's assembler (sdasz80): every opcode the core runs,
// undocumented forms included.
#pragma once

#include <cstdint>

// What an instruction does to the flow of the program.
enum class Flow : uint8_t { plain, jump, call, ret, restart, halt, repeat };

struct Instruction {
  uint8_t length = 1;           // bytes of this instruction
  Flow flow = Flow::plain;
  bool conditional = false;     // a jump, call or return taken only on a condition
  bool has_target = false;      // target is an address the instruction names (jump, call, rst)
  bool undocumented = false;    // a form the assembler has no text for (its text is ours)
  uint16_t target = 0;
  char text[40] = {};
};

// Decodes the instruction whose first byte is bytes[0] at address pc (bytes holds four bytes).
Instruction disassemble(const uint8_t* bytes, uint16_t pc);

// What the instruction does to the flow, without its text (quick enough for every step).
Flow flow_of(const uint8_t* bytes);

// The bytes the core fetches in one step from here: an index prefix in front of an opcode that
// does not use the index register runs together with that opcode.
uint8_t step_length(const uint8_t* bytes);
