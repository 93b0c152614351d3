// A link record's code table for a game model made in a test: each entry bound to a function of its kind.
#pragma once

#include <string>
#include <vector>

#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Code_Main.h"
#include "tools/builder/GameModel.h"

namespace fixture {

inline void NoEvent(CInstance*, CInstance*) {}
inline void NoScript(CInstance*, CInstance*, RValue*, int32_t, RValue**) {}

// The table of a game's code entries; events run `event`, scripts `script`.
class LinkedCode {
 public:
  explicit LinkedCode(const zbb::Game& g, GeneratedEventFn event = NoEvent, GeneratedScriptFn script = NoScript)
      : names_(g.codeNames) {
    for (size_t i = 0; i < names_.size(); ++i) {
      bool isScript = g.CodeIsScript(i);
      codes_.push_back({names_[i].c_str(), isScript ? LINK_CODE_SCRIPT : LINK_CODE_EVENT, isScript ? nullptr : event,
                        isScript ? script : nullptr});
    }
  }
  LinkCodeEntry& operator[](size_t i) { return codes_[i]; }
  // Puts the table into the link record, which the next load binds.
  void Install() {
    g_LoaderLink.codes = codes_.data();
    g_LoaderLink.codeCount = int32_t(codes_.size());
    g_LoaderLinkPresent = true;
  }
  // Takes the whole link record away again.
  static void Remove() {
    g_LoaderLink = LinkRecord{};
    g_LoaderLinkPresent = false;
  }

 private:
  std::vector<std::string> names_;
  std::vector<LinkCodeEntry> codes_;
};

}  // namespace fixture
