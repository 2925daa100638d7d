#pragma once

#include "Models/Expected.h"

#include <QImage>

#include <optional>

namespace corvalo {

// What a background task's result type reads as when the task ended in an exception
// instead of answering: `FailedWork<Result>::result()`. Every type that `runInBackground`
// carries has one; an error type that `Expected` carries names its own failure.
template <typename Result> struct FailedWork;
template <typename T> struct FailedWork<std::optional<T>> {
    static std::optional<T> result() { return std::nullopt; }
};
template <> struct FailedWork<QImage> {
    static QImage result() { return QImage(); }
};
template <> struct FailedWork<bool> {
    static bool result() { return false; }
};
template <typename T, typename E> struct FailedWork<Expected<T, E>> {
    static Expected<T, E> result() { return FailedWork<E>::result(); }
};

} // namespace corvalo
