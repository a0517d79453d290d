// A scripted control entry for the binding's tests: cmd_control and the
// request-record calls over a toy book of three flows, with a log of what
// the binding sent, a copy of the open record, a count of the records it
// handed out and failures on chosen commands or record types.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"

namespace standin {

// One page of the toy book: a range of offsets of one flow.
struct Page {
  uint32_t flowIndex;
  uint32_t start, end;  // inclusive
};

// What command 17 was handed, copied while the command ran.
struct OpenSeen {
  bool seen = false;
  std::u16string path;
  int16_t rect[4] = {};
  uint32_t member1 = 99;
  int32_t nameAValue = 99, nameBValue = 99;
  uint16_t viewerOption = 99;
  void* hostData = nullptr;
  uint32_t flags = 0;
  uint16_t firstSize = 0;
  int32_t percentage = 0;
  std::u16string styleName;
  uint16_t count = 0;
  uint16_t firstSpacing = 99, secondSpacing = 99;
  std::vector<uint16_t> table6, table4;
  bool table10 = false, table42 = false;
  std::array<bool, 13> members{};  // which callback members are set
  std::vector<uint32_t> recordTypes;  // of the open record and its three sub-records
};

// What one command 194 carried.
struct PushSeen {
  uint32_t flags = 0;
  uint16_t fontSize = 0;
  int32_t vertical = 0, ruby = 0;
  uint16_t count = 0;
  int32_t countValue = 0;
  std::vector<uint16_t> table10, table6, table4;
  std::u16string styleName;
  ReqColour text{}, background{}, marker{};
  std::u16string imagePath;
  bool hasImagePath = false;
};

// An entry of the toy book's index.
struct IndexItem {
  size_t page;  // the page whose start it names
  std::u16string title;
};

// One call of the control entry.
struct Sent {
  uint16_t command;
  uintptr_t argument;  // the argument as a number (for a8 commands)
  bool object;         // sent for a content object
};

class Engine {
 public:
  static constexpr uint32_t kFlowIds[3] = {0x11, 0x22, 0x33};

  void reset();
  // Every later call of the command answers result (also 1 and 18, which
  // still release what they close).
  void failCommand(uint16_t command, int32_t result) { failures[command] = result; }
  // Records of the type are refused.
  void failRecord(uint32_t type) { refusedTypes.push_back(type); }

  size_t outstandingRecords() const { return records.size(); }
  size_t liveObjects() const { return objects.size(); }
  std::vector<uint16_t> commands() const;  // in order
  size_t pageCount() const { return pages.size(); }

  // The toy book: flow 0 has 2 pages, flow 1 three, flow 2 one.
  std::vector<Page> pages = {{0, 0, 99},    {0, 100, 199}, {1, 0, 149},
                             {1, 150, 299}, {1, 300, 399}, {2, 0, 49}};
  size_t currentPage = 0;
  std::vector<Sent> sent;
  OpenSeen open;
  int starts = 0, shutdowns = 0;
  std::map<uint16_t, int32_t> failures;
  std::vector<uint32_t> refusedTypes;
  std::map<void*, uint32_t> records;
  std::vector<uint32_t> requested;  // the type of every record asked for, in order
  std::map<EngineContentObject*, void*> objects;  // content object -> its host object
  void* notifier = nullptr;
  void* hostData = nullptr;
  // What the page-state notification is told besides the page.
  int32_t flagsHighBits = 0x5A0000;

  // Command 4339: 255 draws the pages moved to, anything else moves quietly.
  uintptr_t drawSwitch = 1;
  std::vector<size_t> drawn;  // the page of every fill, in order
  void* drawingCell = nullptr;  // command 4309's drawing handle
  // The book's layout (4354), the package flags (4304) and the page kind (4355).
  ReqItemStyle style{};
  uint32_t packageFlags = 0;
  int32_t detailClass = 0;
  int32_t detailDirection = 0;
  std::string opf;
  std::u16string footer, title, author, publisher;
  std::vector<IndexItem> index;
  // What 193 answers: the engine's view state, changed by every 194.
  int32_t vertical = 1, ruby = 0;
  ReqColour textColour{0, 0, 0}, backgroundColour{255, 255, 255};
  uint32_t viewFlags528 = 0;
  std::vector<PushSeen> pushes;
  std::vector<ReqRect> viewRects;
  std::vector<std::pair<int32_t, int32_t>> jumpModes;  // the pair of every 160

  // Selection: a point of the current page names the offset page start +
  // y; a drag selects from the pressed offset to the released one unless
  // selectRange says otherwise (flow index, start, end; start > end: none).
  uint16_t contentKind = 1;
  uint32_t contentStatus = 1;
  bool selecting = false;
  int16_t pressed[2] = {};
  std::vector<std::pair<uintptr_t, uintptr_t>> viewerModes;  // the argument and out of every 208
  std::function<std::array<uint32_t, 3>(int16_t fromX, int16_t fromY, int16_t toX, int16_t toY)> selectRange;
  // The ranges 4308 resolved and 227 has not released (flow index, start,
  // end); 4305 finds the one under a point.
  std::vector<std::array<int32_t, 3>> notes;

  // Links of the current page, each over a box of engine points. 278
  // reports what lies under a point; 274 outside selections follows a link
  // (a jump moves to its page, 128 does not move back); 272, 609 and 608
  // read a picture's bytes.
  struct Link {
    int16_t x, y, width, height;
    uint16_t kind;  // 1 web, 2 jump, 3 image
    std::u16string address;
    size_t targetPage = 0;
    std::vector<uint8_t> image;
  };
  std::vector<Link> links;
  std::vector<std::pair<int16_t, int16_t>> probes;  // the point of every 278
  int16_t linkPoint[2] = {};
  const Link* linkAt(int16_t x, int16_t y) const;

  // Search (4353) over each flow's text: charAt unless flowTexts gives the
  // flow's units. Ranges starting at a hidden (flow index, offset) have no
  // rectangles (8192).
  struct SearchSeen {
    int32_t flowIndex, offset, direction;
    std::u16string text;
  };
  std::map<uint32_t, std::u16string> flowTexts;
  std::vector<std::array<int32_t, 2>> hidden;
  std::vector<SearchSeen> searches;
  std::u16string flowText(uint32_t flowIndex) const;
  // The character at an offset of a flow (within the flow's pages).
  static char16_t charAt(uint32_t offset) { return char16_t(u'a' + offset % 26); }
  uint32_t flowLength(uint32_t flowIndex) const;

  // The 5-6-5 colour a page is filled with; distinct for 32 pages.
  static uint16_t pageColour(size_t page);
  // Draws the current page when drawing is on.
  void drawPage();
  // Flow 0 made of n pages of 100 offsets each.
  void makeFlatBook(size_t n);

  // The page index that holds a position (flow id, offset), or -1.
  int pageOf(uint32_t flowId, uint32_t offset) const;
  void notifyPage();
};

extern Engine engine;

// What the commands of a content object do in the toy book.
int32_t serve(EngineContentObject* object, uint16_t command, void* argument, void* out);

}  // namespace standin
