// tests/rtl/ScriptedAnswers.h
//
// The script of a test's answers to the questions a program asks (its
// message dialogs, whichever layer shows them): each Expect names a part of
// the text of the next question and the answer to give. A question that no
// expectation matches fails the test; expectations left over at the end
// fail it too. Every question asked is kept in Seen. `TAsked` is what the
// asking side tells of a question; it has a Text.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "platform/rtl/Types.h"

template <class TAsked>
class TScriptedAnswers {
 public:
  TScriptedAnswers() = default;
  ~TScriptedAnswers() {
    for (const auto& e : expected_)
      ADD_FAILURE() << "Expected dialog never appeared: \"" << e.text << "\"";
  }
  TScriptedAnswers(const TScriptedAnswers&) = delete;
  TScriptedAnswers& operator=(const TScriptedAnswers&) = delete;

  // The next question shows `textPart` somewhere in its text; answer `answer`.
  void Expect(const String& textPart, Integer answer) { expected_.push_back({textPart, answer}); }

  std::vector<TAsked> Seen;

 protected:
  // The answer to `asked`, kept in Seen: the next expectation's, or when
  // it does not match, a failure of the test and `unexpected`.
  Integer Answer(const TAsked& asked, Integer unexpected, const String& caption = "") {
    Seen.push_back(asked);
    if (expected_.empty() || asked.Text.find(expected_.front().text) == String::npos) {
      ADD_FAILURE() << "Unexpected dialog \"" << caption << "\": \"" << asked.Text << "\"";
      return unexpected;
    }
    const Integer answer = expected_.front().answer;
    expected_.pop_front();
    return answer;
  }

 private:
  struct TExpected {
    String text;
    Integer answer;
  };
  std::deque<TExpected> expected_;
};
