// Command sequences through the control entry: start, create, then opens
// with hostile records (bad paths, rectangles, flags, view settings and
// tables), closes in and out of order, property reads, the switch pair and
// random codes on random kinds, the note, range and position commands,
// the property, search and image-name commands, selection, search mode and
// the overlays (jump list, panel, text list), then shutdown. Every answer must be 0 or a
// code of the entry, and shutdown must leave nothing. Books are a plain
// text file and a markup container of two flows (written by the container
// writer), each written once; the layers not built yet are the engine
// tests' stand-ins.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"
#include "tests/engine/support/FlowOpFakes.h"
#include "tests/engine/support/HostFiles.h"
#include "tests/engine/support/OpenFakes.h"
#include "tests/engine/support/SwitchFakes.h"
#include "tools/bvfwriter/BvfWriter.h"

namespace {

// Turns the fuzz input into command choices and arguments. Past the end every read gives 0, so a
// command begun on the last byte still gets complete arguments, and only the main loop has to ask
// more().
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool more() const { return at < size; }
  uint8_t byte() { return at < size ? data[at++] : 0; }
  uint16_t u16() { return static_cast<uint16_t>(byte() | byte() << 8); }
  uint32_t u32() { return u16() | static_cast<uint32_t>(u16()) << 16; }
};

// A markup book of two flows, so that every command also meets a flow book.
std::string markup_book() {
  bvfwriter::Container c = bvfwriter::SampleBook(230);
  // The sample's other members are dropped, so the two flows pushed below are the only ones
  // besides the profile.
  c.members.resize(1);  // the profile
  for (int k = 0; k < 2; ++k) {
    std::string flow = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<body>";
    for (int p = 0; p < 12; ++p)
      flow += "<p>flow " + std::to_string(k + 1) + " paragraph " + std::to_string(p) + " first line second</p>\n";
    flow += "</body>\n";
    c.members.push_back({"flow000" + std::to_string(k + 1) + ".bvf", bvfwriter::Bytes(flow.begin(), flow.end()), "",
                         0, {}});
  }
  const bvfwriter::Bytes bytes = bvfwriter::WriteContainer(c);
  return std::string(bytes.begin(), bytes.end());
}

// The first call writes the files and builds the list; later calls return the same static list.
// The path pointers put into open records therefore stay valid for the whole process. Besides the
// three files it holds names of files not written here, a two-letter path and one of 300
// characters.
const std::vector<std::vector<uint16_t>>& paths() {
  static const std::vector<std::vector<uint16_t>> all = [] {
    const std::string dir = zktest::temp_dir();
    zktest::write_file(dir + "/fuzz.txt", "first line\nsecond line\n");
    zktest::write_file(dir + "/fuzz.pdf", "%PDF-1.4");
    zktest::write_file(dir + "/fuzz.zbf", markup_book());
    std::vector<std::vector<uint16_t>> p;
    for (const std::string& s : {dir + "/fuzz.txt", dir + "/fuzz.pdf", dir + "/missing.txt", std::string("ab"),
                                 std::string(300, 'x'), dir + "/missing.zbf", dir + "/fuzz.zbf"})
      p.push_back(zktest::u16(s));
    return p;
  }();
  return all;
}

// Lists the answers the control entry may give. A command that returns any other number stops the
// run, so a new answer code must be added here as well.
bool entry_code(int32_t r) {
  switch (r) {
    case 0: case -1: case -2: case -3: case -10: case -11: case -12: case -13: case -14: case -15:
    case -19: case -20: case -99:
      return true;
    default:
      return false;
  }
}

void check(int32_t r) {
  if (!entry_code(r)) __builtin_trap();
}

// Holds an open request together with the records it points to. The pointers in params lead into
// this same object, so it must stay in place, uncopied, until the command has returned.
struct OpenInput {
  EngineOpenParams params{};
  ReqRect rect{};
  ReqViewSettings settings{};
  ReqPositionEntry position{};
  uint8_t table42[42]{};
  int host = 0;
};

void fill_open(Reader& in, OpenInput& o) {
  const auto& all = paths();
  o.params.type = 0;
  // A first byte with remainder 7 gives a null path and uses no second byte. Otherwise the second
  // picks one of seven: bytes 9 and 13 give index 13 % 7 = 6, the markup book.
  o.params.path = in.byte() % 8 == 7 ? nullptr : all[in.byte() % all.size()].data();
  // Each low bit of this byte decides whether one optional part is present. A part left out keeps
  // its null pointer or zero and takes no input.
  uint8_t shape = in.byte();
  if (shape & 1) {
    o.rect = {15, static_cast<int16_t>(in.u16()), static_cast<int16_t>(in.u16()), static_cast<int16_t>(in.u16()),
              static_cast<int16_t>(in.u16())};
    o.params.rectangle = &o.rect;
  }
  o.params.host_data = shape & 2 ? &o.host : nullptr;
  o.params.host_data_switch = shape & 4 ? 1 : 0;
  o.params.option_flags = in.u32();
  if (shape & 8) {
    o.settings.type = 16;
    o.settings.flags = in.u32();
    o.settings.first_size = in.u16();
    o.settings.second_size = in.u16();
    o.settings.first_spacing = in.byte();
    o.settings.alignment = in.byte();
    // Taking 1 off a 16-bit value gives -1 to 65534, so a negative percentage is tried too.
    o.settings.percentage = static_cast<int32_t>(in.u16()) - 1;
    o.settings.count = in.u16();
    o.settings.direction_code = in.byte();
    // Bit 16 counts only when bit 8 is set as well, since the table hangs off the view settings.
    if (shape & 16) {
      for (uint8_t& b : o.table42) b = in.byte();
      o.settings.table42 = o.table42;
    }
    o.params.view_settings = &o.settings;
  }
  if (shape & 32) {
    o.position.type = 1;
    o.position.position = static_cast<int32_t>(in.u32());
    o.position.third_value = static_cast<int32_t>(in.u32());
    // An odd byte gives index -1; an even one lets the next byte choose 0 to 255.
    o.position.entry_index = in.byte() & 1 ? -1 : in.byte();
    o.params.position = &o.position;
  }
  o.params.link_flags = in.u16();
  o.params.name_a_value = in.byte() & 1;
}

// The reader's page commands with hostile records: page keys, the action,
// progress and places, history, marks and zoom.
void page_command(Reader& in, EngineContentObject* object) {
  // Texts handed back by the commands are returned to this pool, which belongs to the object's own
  // context.
  ZkMemPool* pool = &object->context->globals->pool;
  switch (in.byte() % 10) {
    case 0: {
      // The code takes its page key as a number carried in the pointer argument, so any 32-bit
      // value can be passed without memory behind it. The step record is left out for half of the
      // choices.
      ReqStep step{3, static_cast<int16_t>(in.u16()), static_cast<int32_t>(in.byte() & 1), 0};
      check(cmd_control(object, 96, reinterpret_cast<void*>(uintptr_t{in.u32()}), in.byte() & 1 ? &step : nullptr,
                        nullptr));
      break;
    }
    case 1: {
      ReqActionResult result{};
      int16_t kind = 0;
      // When the null form is chosen, the local result stays zeroed and the free below is skipped.
      check(cmd_control(object, 97, in.byte() & 1 ? &result : nullptr, &kind, nullptr));
      if (result.text) eng_pool_free(pool, result.text);
      break;
    }
    case 2: {
      ReqViewInfo info{};
      info.selector = in.byte();
      check(cmd_control(object, 116, &info, nullptr, nullptr));
      int16_t percent = 0;
      check(cmd_control(object, 115, &percent, reinterpret_cast<void*>(static_cast<uintptr_t>(in.byte() & 1)), nullptr));
      break;
    }
    case 3:
      check(cmd_control(object, 114, reinterpret_cast<void*>(uintptr_t{in.u32()}), nullptr, nullptr));
      break;
    case 4: {
      ReqPositionEntry entry{};
      entry.type = 1;
      entry.position = static_cast<int32_t>(in.u32());
      entry.second_value = in.byte() & 1 ? static_cast<int32_t>(in.u32()) : 0;
      entry.third_value = static_cast<int32_t>(in.u32());
      entry.fourth_value = static_cast<int16_t>(in.u16());
      entry.entry_index = in.byte() & 1 ? -1 : in.byte();
      // The second record is built in every case but passed only on an odd byte, so both codes are
      // tried with and without it.
      ReqPair second{2, static_cast<int32_t>(in.byte() & 1), static_cast<int32_t>(in.u32())};
      const uint16_t code = in.byte() & 1 ? 160 : 161;
      check(cmd_control(object, code, &entry, in.byte() & 1 ? &second : nullptr, nullptr));
      break;
    }
    case 5: {
      // These codes are sent without arguments, one per command.
      static constexpr uint16_t kMoves[] = {112, 113, 128, 130, 547, 256};
      check(cmd_control(object, kMoves[in.byte() % 6], nullptr, nullptr, nullptr));
      break;
    }
    case 6: {
      // The array is zeroed and at most kReqTitleChars + 1 units are filled, so the last one stays
      // 0 and ends the text. The longest name is one unit above kReqTitleChars, which tries the
      // limit from the far side.
      uint16_t name[kReqTitleChars + 2]{};
      for (uint32_t i = 0, n = in.byte() % (kReqTitleChars + 2); i < n; ++i) name[i] = in.u16();
      check(cmd_control(object, 162, name, nullptr, nullptr));
      check(cmd_control(object, 168, reinterpret_cast<void*>(uintptr_t{in.u16()}), nullptr, nullptr));
      break;
    }
    case 7: {
      uint16_t title[kReqTitleChars]{};
      ReqPositionEntry entry{};
      entry.type = 1;
      entry.title = title;
      uint16_t name[kReqTitleChars + 2]{};
      for (uint32_t i = 0, n = in.byte() % (kReqTitleChars + 2); i < n; ++i) name[i] = in.u16();
      const uint16_t code = 163 + in.byte() % 5;  // 163 to 167
      int32_t flag = 0;
      // Each code needs its own kind of argument: 163 gets the name, 164 and 165 the position
      // entry, 166 and 167 the flag. The entry set here for 163 is replaced on the next line;
      // passing a wrong kind would make the command read a record of another shape.
      void* argument = code >= 166 ? static_cast<void*>(&flag) : static_cast<void*>(&entry);
      if (code == 163) argument = name;
      check(cmd_control(object, code, argument, reinterpret_cast<void*>(uintptr_t{in.u16()}), nullptr));
      // The count is asked for directly after the change, so 169 meets the list in the state the
      // command above left.
      int16_t count = 0;
      check(cmd_control(object, 169, reinterpret_cast<void*>(static_cast<uintptr_t>(in.byte() & 1)), &count, nullptr));
      break;
    }
    case 8: {
      uint8_t level = 0;
      check(cmd_control(object, 544 + in.byte() % 2, &level, nullptr, nullptr));
      // The value passed as a number is any byte, 0 to 255, whichever of 544 and 545 ran before.
      check(cmd_control(object, 546, reinterpret_cast<void*>(uintptr_t{in.byte()}), nullptr, nullptr));
      break;
    }
    default: {
      int32_t flags[2]{};
      check(cmd_control(object, 100, &flags[0], &flags[1], nullptr));
      check(cmd_control(object, 3, &flags[0], &flags[1], nullptr));
      break;
    }
  }
}

// The property, search and image-name commands with hostile page indexes,
// keys, start places, names and buffer sizes; what they hand back is freed.
void property_command(Reader& in, EngineContentObject* object) {
  ZkMemPool* pool = &object->context->globals->pool;
  // Filled before the case is chosen, so the input is used up the same way for every case. At most
  // 299 units are written and the last stays 0, which ends the text.
  uint16_t text[300]{};
  for (uint32_t i = 0, n = in.u16() % 300; i < n; ++i) text[i] = in.u16();
  switch (in.byte() % 5) {
    case 0: {
      ReqItemStyle style{};
      style.type = REQ_ITEM_STYLE;
      // The style record starts zeroed, so a face name found afterwards was set by the command and
      // goes back to the pool.
      check(cmd_control(object, 4354, &style, nullptr, nullptr));
      if (style.face_name) eng_pool_free(pool, style.face_name);
      break;
    }
    case 1: {
      ReqPageProperties page{};
      page.type = REQ_PAGE_PROPERTIES;
      check(cmd_control(object, 4355, reinterpret_cast<void*>(uintptr_t{in.u32()}), &page, nullptr));
      // The three parts are records of their own, so they are released by type and not as plain
      // pool blocks. Those the command did not set are still null and are skipped.
      for (void* block : {static_cast<void*>(page.link), static_cast<void*>(page.flow_style),
                          static_cast<void*>(page.frame_range)})
        if (block) cmd_record_free_by_type(object, block);
      break;
    }
    case 2: {
      ReqTextSearch request{};
      request.key = text;
      request.mode = in.byte() & 1;
      request.options = in.byte();
      int32_t found = 0;
      check(cmd_control(object, 177, &request, &found, nullptr));
      break;
    }
    case 3: {
      ReqPositionEntry start{};
      start.type = 1;
      // Both start values are free 32-bit numbers, so the search is also asked to begin at
      // negative or far too large places.
      start.entry_index = static_cast<int32_t>(in.u32());
      start.third_value = static_cast<int32_t>(in.u32());
      ReqSearch request{};
      request.text = text;
      request.start = &start;
      request.switch_one = in.byte() & 1;
      request.switch_two = in.byte() & 1;
      ReqSearchResult result{};
      check(cmd_control(object, 4353, &request, &result, nullptr));
      // A hit hands back two position records and three texts. The records are released by type,
      // the texts to the pool.
      for (void* entry : {static_cast<void*>(result.start), static_cast<void*>(result.end)})
        if (entry) cmd_record_free_by_type(object, entry);
      for (uint16_t* t : {result.before, result.hit, result.after})
        if (t) eng_pool_free(pool, t);
      break;
    }
    default: {
      ReqImageInfo info{};
      info.name = text;
      info.value = static_cast<int32_t>(in.u32());
      check(cmd_control(object, 768, &info, nullptr, nullptr));
      uint8_t buffer[64];
      ReqImageLoad load{};
      load.name = text;
      load.kind = in.byte() % 6;
      load.buffer = buffer;
      // The size stated is 0 to 64 and so never exceeds the real buffer. A larger claim would let
      // a correct command write past it.
      load.buffer_size = in.byte() % (sizeof buffer + 1);
      check(cmd_control(object, 769, &load, nullptr, nullptr));
      break;
    }
  }
}

// The note, range and position commands with hostile ranges, entry
// indexes, points and colours; what they hand back is freed.
void note_command(Reader& in, EngineContentObject* object) {
  ZkMemPool* pool = &object->context->globals->pool;
  // The case is chosen first, but all the records below are filled for every case, so the
  // arguments sit at the same places in the input whichever command runs.
  const uint8_t which = in.byte() % 11;
  ReqNoteEntry note{REQ_NOTE_ENTRY, int32_t(in.u32()), int32_t(in.u32()), int32_t(in.u32()), nullptr, 0, nullptr,
                    in.u32()};
  // For the first two cases the index is narrowed to -1 to 2. A free 32-bit number would almost
  // never name an existing note.
  if (which < 2) note.entry_index = int32_t(in.byte() % 4) - 1;
  ReqRangeRects range{REQ_RANGE_RECTS, int32_t(in.u32()), int32_t(in.u32()), int32_t(in.u32()), int32_t(in.u32()),
                      0, nullptr};
  ResultRecord12 colour{12, in.byte(), in.byte(), in.byte()};
  ReqPositionEntry a{}, b{};
  a.position = int32_t(in.u32());
  a.second_value = int32_t(in.u32());
  // Gives -2 to 253, so negative indexes are covered next to small valid ones.
  a.entry_index = int32_t(in.byte()) - 2;
  int32_t value = 0;
  ReqRangeEndPoints ends{};
  // A point travels as a number in the pointer argument; nothing is stored behind it.
  const uintptr_t point = in.u32();
  switch (which) {
    case 0: check(cmd_control(object, 4308, &note, nullptr, nullptr)); break;
    case 1: check(cmd_control(object, 227, &note, nullptr, nullptr)); break;
    case 2: check(cmd_control(object, 225, &note, nullptr, nullptr)); break;
    case 3: check(cmd_control(object, 4305, reinterpret_cast<void*>(point), &note, nullptr)); break;
    case 4: check(cmd_control(object, 8192, &range, nullptr, nullptr)); break;
    case 5:
      check(cmd_control(object, 4372, &range, &ends, nullptr));
      // The two end points are records made by the command and belong to this caller.
      cmd_record_free_by_type(object, ends.first);
      cmd_record_free_by_type(object, ends.second);
      break;
    case 6: check(cmd_control(object, 229, &colour, nullptr, nullptr)); break;
    case 7: check(cmd_control(object, 4307, &colour, nullptr, nullptr)); break;
    case 8: check(cmd_control(object, 230, nullptr, nullptr, nullptr)); break;
    case 9: check(cmd_control(object, 4374, &a, nullptr, nullptr)); break;
    default:
      // Two calls share the entry a, so 4306 gets it as the call before left it, with b as a
      // second record.
      check(cmd_control(object, in.byte() & 1 ? 4371 : 4375, &a, &value, nullptr));
      check(cmd_control(object, 4306, &a, &b, nullptr));
      break;
  }
  // One clean-up serves all the cases, because whatever note and range received was put into
  // records that started with null pointers.
  eng_pool_free(pool, note.text);
  cmd_record_free_by_type(object, note.style);
  // The array holds pointers to records, so each record is released before the array itself; the
  // other way round, the pointers would be read from freed memory.
  for (uint32_t i = 0; range.rects && i < range.count; ++i) cmd_record_free_by_type(object, range.rects[i]);
  eng_pool_free(pool, range.rects);
}

// The selection, search and overlay commands with hostile modes,
// intervals, points, rectangles and texts: 208 and the touch commands, 97
// and 256, search mode, the jump list, the panel, the text list and the
// view rectangle; what they hand back is freed.
void mode_command(Reader& in, EngineContentObject* object) {
  ZkMemPool* pool = &object->context->globals->pool;
  // point, rect and action are shared by the cases, and what a command attaches to point or action
  // is released after the switch.
  ReqPoint point{};
  point.x = static_cast<int16_t>(in.u16());
  point.y = static_cast<int16_t>(in.u16());
  ReqRect rect{15, static_cast<int16_t>(in.u16()), static_cast<int16_t>(in.u16()), static_cast<int16_t>(in.u16()),
               static_cast<int16_t>(in.u16())};
  ReqActionResult action{};
  switch (in.byte() % 8) {
    case 0:
      // The mode is 0 to 11 and the interval any 16-bit number, both carried in the pointer
      // arguments.
      check(cmd_control(object, 208, reinterpret_cast<void*>(uintptr_t{in.byte()} % 12),
                        reinterpret_cast<void*>(uintptr_t{in.u16()}), nullptr));
      break;
    case 1: {
      static constexpr uint16_t kPoints[] = {272, 273, 274, 277};
      const uint16_t code = kPoints[in.byte() % 4];
      // Of these codes, 274 alone gets a result record; the others get null there.
      check(cmd_control(object, code, in.byte() & 1 ? &point : nullptr, code == 274 ? &action : nullptr, nullptr));
      break;
    }
    case 2:
      check(cmd_control(object, 97, &action, nullptr, nullptr));
      check(cmd_control(object, 256, nullptr, nullptr, nullptr));
      break;
    case 3:
      check(cmd_control(object, 176, nullptr, nullptr, nullptr));
      break;
    case 4:
      check(cmd_control(object, 32, in.byte() & 1 ? &rect : nullptr, nullptr, nullptr));
      check(cmd_control(object, 33, reinterpret_cast<void*>(uintptr_t{in.byte()} & 1), nullptr, nullptr));
      break;
    case 5: {
      // A small local record is enough for this code: a type of 0 and a mode of 0 to 2.
      struct {
        uint32_t type;
        uint16_t mode;
      } mode{0, static_cast<uint16_t>(in.byte() % 3)};
      check(cmd_control(object, 48, in.byte() & 1 ? &rect : nullptr, &mode, nullptr));
      break;
    }
    case 6: {
      // At most 299 of the 300 zeroed units are filled, so the text keeps its end mark.
      uint16_t text[300]{};
      for (uint32_t i = 0, n = in.u16() % 300; i < n; ++i) text[i] = in.u16();
      ReqTextList request{text, in.byte() & 1 ? &rect : nullptr};
      int32_t shown = 0;
      check(cmd_control(object, 64, &request, &shown, nullptr));
      break;
    }
    default:
      // Both codes get the same rectangle, so 513 sees anything that 512 wrote into it.
      check(cmd_control(object, 512, &rect, nullptr, nullptr));
      check(cmd_control(object, 513, &rect, nullptr, nullptr));
      break;
  }
  // These stay null in the cases that do not pass the records, hence the tests before each
  // release.
  if (point.geometry) cmd_record_free_by_type(object, point.geometry);
  if (action.geometry) cmd_record_free_by_type(object, action.geometry);
  if (action.text) eng_pool_free(pool, action.text);
  if (action.second_text) eng_pool_free(pool, action.second_text);
}

}  // namespace

// Plays one input as a sequence of commands on a single object: reset the fakes, start the engine,
// run up to 64 steps, then close and shut down. For example, a step byte of 13 gives 13 % 10 = 3,
// an open through code 16, and 25 gives 5, a free code.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  // The fakes keep global state, so they are reset before the start; otherwise the same input
  // could behave differently after another one.
  zktest::reset_switch_fakes();
  zktest::reset_open_fakes();
  zktest::reset_flow_fakes();
  zktest::real_kind_switch = zktest::real_follow_up = true;
  EngineContentObject* object = zktest::start_engine_with_object();
  // The start does not depend on the input, so having no object here is an error in itself.
  if (!object) __builtin_trap();
  std::vector<uint8_t> scratch(4096);
  // The limit of 64 steps keeps a long input from making one run very slow.
  for (int step = 0; step < 64 && in.more(); ++step) {
    // Fetched anew in every step, because a close and a create can have replaced the object since
    // the last one.
    auto* record = object ? static_cast<ContentObjectRecord*>(object->record) : nullptr;
    uint8_t op = in.byte();
    // Without an object a step can only create one, with a kind of 0 to 3. If that fails, object
    // stays null and the next step tries again, so the commands below can count on having one.
    if (!object) {
      ContentCreateRequest request{static_cast<uint16_t>(op % 4)};
      ContentCreateOut made{};
      int32_t r = cmd_control(nullptr, CMD_CONTENT_CREATE, &request, &made, nullptr);
      check(r);
      object = r == 0 ? made.object : nullptr;
      continue;
    }
    switch (op % 10) {
      case 0: {
        OpenInput o;
        fill_open(in, o);
        check(cmd_control(object, 17, &o.params, nullptr, nullptr));
        break;
      }
      case 1: {
        ReqPositionEntry where{};
        where.type = 1;
        check(cmd_control(object, 18, in.byte() & 1 ? &where : nullptr, nullptr, nullptr));
        break;
      }
      case 2: {
        int32_t r = cmd_control(object, CMD_CONTENT_CLOSE, nullptr, nullptr, nullptr);
        check(r);
        // After a successful close the object is gone and must not be used again. After any other
        // answer it still exists and the following steps go on with it.
        if (r == 0) object = nullptr;
        break;
      }
      case 3: {
        OpenInput o;
        fill_open(in, o);
        int32_t out = 0;
        check(cmd_control(object, 16, &o.params, &out, nullptr));
        break;
      }
      case 4: {
        OpenInput o;
        fill_open(in, o);
        ReqStamp stamp{};
        ReqBookProperties props{};
        props.open = &o.params;
        props.stamp = &stamp;
        props.options = in.byte();
        check(cmd_control(object, 4304, &props, nullptr, nullptr));
        // The texts and lists the command put into stamp and props belong to this caller. They are
        // released through the object's pool, which is still there because this command does not
        // close the object.
        if (stamp.first) eng_pool_free(&object->context->globals->pool, stamp.first);
        if (stamp.second) eng_pool_free(&object->context->globals->pool, stamp.second);
        if (props.opf) eng_pool_free(&object->context->globals->pool, props.opf);
        if (props.page_list) eng_pool_free(&object->context->globals->pool, props.page_list);
        break;
      }
      case 5: {
        uint16_t code = in.u16();
        // These four codes create or end an object or the engine itself. Sent from here, they
        // would leave the loop's object pointer out of step with the engine.
        if (code == CMD_CONTENT_CREATE || code == CMD_CONTENT_CLOSE || code == CMD_ENGINE_START ||
            code == CMD_ENGINE_SHUTDOWN)
          break;
        // Cleared before each use, so that a command does not take bytes left by an earlier one
        // for pointers. The two arguments get 2048 bytes each.
        std::fill(scratch.begin(), scratch.end(), 0);
        check(cmd_control(object, code, scratch.data(), scratch.data() + 2048, nullptr));
        break;
      }
      case 6:
        check(cmd_control(object, 4339, reinterpret_cast<void*>(uintptr_t{in.byte()}), nullptr, nullptr));
        break;
      case 7: {
        // Another kind for an object without content.
        if (record && !record->viewer) record->kind = static_cast<uint8_t>(in.byte() % 16);
        break;
      }
      case 8:
        // The kind is changed only while no viewer exists, so content that is open keeps the kind
        // it was opened under.
        if (record && !record->viewer) record->kind = 0;
        break;
      case 9:
        switch (in.byte() % 4) {
          case 0: page_command(in, object); break;
          case 1: note_command(in, object); break;
          case 2: mode_command(in, object); break;
          default: property_command(in, object); break;
        }
        break;
    }
  }
  if (object) {
    auto* record = static_cast<ContentObjectRecord*>(object->record);
    // The end follows a fixed order: the viewer's content is closed with 18, the kind is set back
    // to 0, the object is closed, and only then is the engine shut down.
    if (record->viewer) check(cmd_control(object, 18, nullptr, nullptr, nullptr));
    record->kind = 0;
    check(cmd_control(object, CMD_CONTENT_CLOSE, nullptr, nullptr, nullptr));
  }
  // Runs for every input, also when the steps have already closed the object, so each run ends
  // with the engine stopped.
  check(cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr));
  // Shutdown must clear the global state; a pointer left here would carry over into the next
  // input.
  if (cmd_global_state()) __builtin_trap();
  return 0;
}
