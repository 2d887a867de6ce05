// The player's inputs: the keyboard (the desktop's default keys, remappable), game pads through
// the Gamepad API (standard mapping, raw fallback, plugged in at any time) and the touch controls.
// Each source keeps its own pressed flags; an input is pressed while any source holds it.

// The desktop keeps SDL key codes: letters and digits as their character, arrows as SDL's codes.
const SDL_ARROWS = { 1073741904: 'ArrowLeft', 1073741903: 'ArrowRight', 1073741906: 'ArrowUp', 1073741905: 'ArrowDown' };

// The KeyboardEvent.code of a desktop key code ("" when the page has no such key).
export function codeOfDesktopKey(sdl) {
  if (SDL_ARROWS[sdl]) return SDL_ARROWS[sdl];
  const c = String.fromCharCode(sdl);
  if (c >= 'a' && c <= 'z') return `Key${c.toUpperCase()}`;
  if (c >= '0' && c <= '9') return `Digit${c}`;
  if (c === ' ') return 'Space';
  return '';
}

// A key's name as the key list shows it.
export function keyLabel(code) {
  if (!code) return '—';
  return code.replace(/^Key/, '').replace(/^Digit/, '').replace(/^Arrow/, '→ ').replace('→ Left', '←')
    .replace('→ Right', '→').replace('→ Up', '↑').replace('→ Down', '↓');
}

// The standard mapping's buttons and the desktop's default pad controls (DefaultPadControl order:
// Left, Right, Up, Down, ButtonA, ButtonB, Back, Start).
const STANDARD_BUTTONS = [14, 15, 12, 13, 0, 1, 8, 9];

export class Inputs {
  constructor(machine, inputs) {
    this.machine = machine;
    this.inputs = inputs;           // the board's input table
    this.keys = {};                 // settings name -> KeyboardEvent.code
    this.sources = { key: new Set(), pad: new Set(), touch: new Set() };
    this.pressed = new Array(inputs.length).fill(false);
    this.pads = new Map();          // index -> id
    this.events = 0;                // key events that reached the board's inputs
    this.resetKeys();
    window.addEventListener('gamepadconnected', (e) => this.pads.set(e.gamepad.index, e.gamepad.id));
    window.addEventListener('gamepaddisconnected', (e) => {
      this.pads.delete(e.gamepad.index);
      this.sources.pad.clear();
      this.apply();
    });
  }

  resetKeys() {
    for (const input of this.inputs) this.keys[input.name] = codeOfDesktopKey(input.defaultKey);
  }

  // The input a key drives (-1 when none).
  inputOfKey(code) {
    for (const input of this.inputs) if (this.keys[input.name] === code) return input.index;
    return -1;
  }

  // A key went down or up; true when it is one of the board's inputs.
  key(code, down) {
    const index = this.inputOfKey(code);
    if (index < 0) return false;
    if (down) this.sources.key.add(index); else this.sources.key.delete(index);
    this.events += 1;
    this.apply();
    return true;
  }

  touch(index, down) {
    if (down) this.sources.touch.add(index); else this.sources.touch.delete(index);
    this.apply();
  }

  // Releases everything (the page lost the focus: no key stays stuck).
  releaseAll() {
    for (const s of Object.values(this.sources)) s.clear();
    this.apply();
  }

  // Reads the pads; called before each frame.
  pollPads() {
    if (!navigator.getGamepads) return;
    const held = new Set();
    const pads = [...navigator.getGamepads()].filter((p) => p && p.connected);
    pads.slice(0, 2).forEach((pad, controller) => {
      const button = (i) => !!(pad.buttons[i] && pad.buttons[i].pressed);
      const axis = (i) => pad.axes[i] || 0;
      for (const input of this.inputs) {
        if (input.controller !== controller || input.padControl > 7) continue;
        let on = false;
        if (pad.mapping === 'standard') on = button(STANDARD_BUTTONS[input.padControl]);
        else on = [false, false, false, false, button(0), button(1), button(8), button(9)][input.padControl];
        // The left stick (both mappings put it on axes 0 and 1).
        if (input.padControl === 0) on = on || axis(0) < -0.5;
        if (input.padControl === 1) on = on || axis(0) > 0.5;
        if (input.padControl === 2) on = on || axis(1) < -0.5;
        if (input.padControl === 3) on = on || axis(1) > 0.5;
        if (on) held.add(input.index);
      }
    });
    const before = [...this.sources.pad].sort().join();
    this.sources.pad = held;
    if ([...held].sort().join() !== before) this.apply();
  }

  apply() {
    for (let i = 0; i < this.pressed.length; ++i) {
      const on = this.sources.key.has(i) || this.sources.pad.has(i) || this.sources.touch.has(i);
      if (on !== this.pressed[i]) {
        this.pressed[i] = on;
        this.machine.setInput(i, on);
      }
    }
  }
}
