// The change log of each buffer, fed by the line primitives, and the "undo" and "redo" commands
// that walk it. A record says where a change happened as an absolute line number (hidden lines of
// a narrowed buffer counted) and an offset, so that it stays meaningful when lines are
// reallocated; one step is every record made by one command.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "line.hpp"
#include "records.hpp"

// Hooks of the line primitives, each called on the current buffer before the change it names.
// When the text change is made of several replacements, edits lists them (see LREPLACE).
void undo_text(LINE* lp,
               int off,
               std::string_view removed,
               std::string_view inserted,
               std::span<const LineEdit> edits = {});
void undo_overwrite(LINE* lp, int off, int old_c, int new_c);  // a byte replaced in place
void undo_split(LINE* lp, int off);  // a line break put in at off (lp may be the header)
void undo_join(LINE* lp, int off);   // lp's line end removed, lp holding off bytes by then
void undo_line_added(LINE* lp);      // after the fact: lp was linked into the current buffer
void undo_line_gone(LINE* lp);       // lp's storage is being released

// Buffer events.
void undo_forget(BUFFER* bp);    // the text changed without records (read, cleared): start afresh
void undo_free(BUFFER* bp);      // the buffer goes away
void undo_saved(BUFFER* bp);     // the text now matches the file: undo back here clears CHANGED
void undo_narrowed(BUFFER* bp);  // narrowed or widened: hidden lines above changed

// A buffer whose text is read afresh from the output of a program that it was passed through:
// undo_hold keeps its log while it is read; undo_read_back then adds one step that takes the
// new text back to old (its lines, the dot at dot_line, dot_off before), or, with old null
// (the read failed), starts the log afresh as a read does.
void undo_hold(BUFFER* bp);
void undo_read_back(BUFFER* bp, const std::vector<std::string>* old, long dot_line, int dot_off);

// Command boundaries: every command read by the command loop starts a new step, except a typed
// character continuing a run of typed characters and keys played from a keyboard macro.
void undo_next_command(bool typed_character);

// Makes a change as the line primitives record it (kind 0 text, 1 overwrite, 2 split, 3 join)
// in the current buffer, after checking that it fits the text there; false when it does not.
bool undo_apply(int kind, long line, int off, std::string_view removed, std::string_view inserted);

// Tuning and inspection (tests and benchmarks).
inline bool undo_enabled = true;                        // false: record nothing
inline std::size_t undo_limit = std::size_t{64} << 20;  // bytes kept per buffer
std::size_t undo_log_bytes(BUFFER* bp);                 // bytes the buffer's log holds now
int undo_steps(BUFFER* bp, bool redo);                  // steps available

// Commands.
int UNDO(int f, int n);  // undo
int REDO(int f, int n);  // redo
