// What the module tells the user, read at its one seam of telling: the message boxes it
// would show are recorded in their place and answered at once, on the stand-in and on
// Windows alike (Windows' own box would wait for a user).
#pragma once

#include <string>
#include <vector>

#include "hostlink/Module.h"

namespace VellanorTesting {

struct Told {
    std::u16string text;
    std::u16string caption;
    UINT type = 0;
};

// Records from its making to its end; one at a time.
class ToldRecord {
public:
    // `answer` is what each box answers (IDOK as a user closing it).
    explicit ToldRecord(int answer = IDOK)
    {
        told().clear();
        answerGiven() = answer;
        mPrevious = Tavrin::setMessageShower(&record);
    }
    ~ToldRecord() { Tavrin::setMessageShower(mPrevious); }
    ToldRecord(const ToldRecord&) = delete;
    ToldRecord& operator=(const ToldRecord&) = delete;

    const std::vector<Told>& boxes() const { return told(); }
    void clear() { told().clear(); }

private:
    static std::vector<Told>& told()
    {
        static std::vector<Told> record;
        return record;
    }
    static int& answerGiven()
    {
        static int answer = IDOK;
        return answer;
    }
    static int record(HWND, const char16_t* text, const char16_t* caption, UINT type)
    {
        told().push_back({text != nullptr ? text : u"", caption != nullptr ? caption : u"", type});
        return answerGiven();
    }

    Tavrin::MessageShower mPrevious = nullptr;
};

}  // namespace VellanorTesting
