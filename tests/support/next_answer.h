// A test's scripted answers are queues taken from the front, one per question asked.
#pragma once

#include <deque>
#include <optional>
#include <utility>

// The next scripted answer, removed from the queue; none once the queue is used up (the caller
// then gives its default).
template <typename T>
std::optional<T> NextAnswer(std::deque<T>& answers)
{
    if (answers.empty()) {
        return std::nullopt;
    }
    T next = std::move(answers.front());
    answers.pop_front();
    return next;
}
