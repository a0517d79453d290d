// Fakes of what opening and closing a book calls below the command layer
// and in command parts not built yet. Each call is logged by name; the
// answer is scripted per name (0 unless set).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct ViewerRecord;
struct DocumentRecord;
struct ZkEngineContext;

namespace zktest {

extern std::vector<std::string> lower_calls;
extern std::map<std::string, int32_t> open_results;
// The book opener: when scripted, its answer in place of the real open,
// and the content kind a successful scripted open leaves (1 or 2).
extern bool book_open_scripted;
// The first layout runs its real object-layer steps (FirstLayoutWraps).
extern bool real_first_layout;
extern int32_t book_open_result;
extern uint32_t book_open_kind;
// When set, a successful scripted open runs this too (what the opener of a
// book kind does to the document) and answers its result.
extern std::function<int(ZkEngineContext*, DocumentRecord*)> book_opened;
// What the view's current place read gives.
extern int32_t current_value[3];  // first, third, fourth
// The view's real place read, for tests on a real book (command binary).
extern bool real_place;
// The move gate's answer (1 the item may move) and the view's flag words.
extern int32_t step_may_move;
extern uint32_t view_flag_words[2];
// The object layer's move gate, media steps and media start, the view's
// value pair and part handler run for real (OpenWraps); else scripted.
extern bool real_item_services;
// When set, the move gate marks this viewer aborted.
extern ViewerRecord* gate_aborts;
// The kind the distribution stamp read reports.
void reset_open_fakes();
int32_t open_fake(const char* name);
bool open_called(const std::string& name);

}  // namespace zktest
