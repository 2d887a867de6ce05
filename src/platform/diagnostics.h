// The switches in the environment that make the program print extra lines on standard error: the
// diagnostic lines the automated walks read (VTRN_DIAGNOSTICS) and the traces for people looking
// into a problem (VTRN_TRACE_INPUT, VTRN_TRACE_AUDIO). A switch is on when its variable is set to
// anything but nothing or "0".
#pragma once

// The traces, each switched on by its own variable.
enum class Trace {
  Input,  // VTRN_TRACE_INPUT: every change of the input bytes the board reads
  Audio,  // VTRN_TRACE_AUDIO: every change of the sound queue's target
};

// Whether the diagnostic lines are wanted (VTRN_DIAGNOSTICS).
bool diagnostics_enabled();
// Whether the trace is switched on.
bool trace_enabled(Trace trace);
