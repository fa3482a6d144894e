// The undo history of the text store. Every change the store's operations
// make is recorded as a replacement at a logical offset: the number of
// non-free bytes of the chain before it, counted from text_base. Compaction,
// gathering and block splits move bytes but keep that order, so no record
// ever points at a stale position. The history lives on the C++ heap, never
// in the store, and is bounded by history_max_bytes: the oldest steps go
// first. Steps are runs of records between seals; a step whose records only
// move soft line ends (the layout's LF bytes) is not a step of its own.
#pragma once

#include <cstdint>

#include "text/store.h"

namespace text {

// The most the history may hold, records and their bytes together.
constexpr uint32_t history_max_bytes = 4u << 20;

// ---- Called by the store's own operations (text/store.cpp only). ----

// The logical offset of p: the non-free bytes before it in the chain.
uint32_t doc_offset(Pos p);
// Before a change at p: false when changes are not recorded now (no store,
// an undo being applied, a bulk change); else at receives p's offset.
bool hist_begin(Pos p, uint32_t& at);
// After a change begun with hist_begin, the store already changed: the
// n_old bytes at offset at were replaced by the n_new bytes.
void hist_change(uint32_t at, const uint8_t* old_b, uint32_t n_old, const uint8_t* new_b,
                 uint32_t n_new);
// Bytes moved between blocks or the chain changed: cached block counts are
// stale.
void hist_moved();
// set_buf and null_buf: the store is about to be remade or emptied.
void hist_store_remade();
void hist_store_emptied();
// A compaction pass begins: the user paused, which ends a run of typing.
void hist_pause();

// ---- The commands' side. ----

// Ends the step being recorded; the next change begins a new one.
void history_seal();
// Seals the step before a command and again after it, so that the
// command's changes are a step of their own: one object per command.
struct HistoryStep {
    HistoryStep() { history_seal(); }
    ~HistoryStep() { history_seal(); }
    HistoryStep(const HistoryStep&) = delete;
    HistoryStep& operator=(const HistoryStep&) = delete;
};

// Forgets every step (a new document is being edited).
void history_clear();
// The next set_buf and null_buf and the load after them replace the text as
// one undoable step instead of starting a new history (the document the
// spelling checker gives back under a running edit): called just before
// that set_buf.
void history_keep_next_load();

// A bulk change from the cell at p to the end of the text (a replace all):
// the store's own recording pauses, and bulk_end records the difference as
// one record. The caller changes nothing before p in between.
void history_bulk_begin(Pos p);
void history_bulk_end();

// The position of the byte at logical offset k (past the text: a free
// position after it); 0 when there is no store.
Pos doc_pos(uint32_t k);

// The first logical offset the next undo (or redo) changes or puts the
// cursor at; UINT32_MAX when there is nothing to undo (redo).
uint32_t history_undo_from();
uint32_t history_redo_from();

// Undo and redo of one step: 1 done, cursor set to the position the cursor
// had before (after) the step; 0 when there is nothing to undo (redo), the
// text unchanged. Marks on the first byte of the changed range stay on it;
// marks on removed bytes go to the byte after them.
uint16_t history_undo(Pos& cursor);
uint16_t history_redo(Pos& cursor);

// 1 once steps were dropped to keep the bound since the history was cleared.
uint16_t history_dropped();
// What the history holds now, in bytes as counted against the bound.
uint32_t history_bytes();
// Steps that can be undone and redone (the open step counts when it has
// changed text).
uint32_t history_undo_steps();
uint32_t history_redo_steps();

} // namespace text
