// SPDX-License-Identifier: MIT
// Expected<T, E>: a value of type T or an error of type E, the part of C++23's std::expected that
// dravik uses (also for T = void). Member names follow std::expected, so that callers can move to
// it unchanged once C++23 is the baseline.
#pragma once

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace dravik {

// The error side of an Expected, as a value to construct or return one from.
template <class E>
class Unexpected {
 public:
  explicit Unexpected(E error) : error_(std::move(error)) {}
  E& error() & { return error_; }
  const E& error() const& { return error_; }
  E&& error() && { return std::move(error_); }

 private:
  E error_;
};

template <class E>
Unexpected(E) -> Unexpected<E>;

// Either a T (success) or an E (failure). Reading value() of a failure, or error() of a success,
// throws std::bad_variant_access; check has_value() (or the object itself) first.
template <class T, class E>
class Expected {
  static_assert(!std::is_same_v<std::remove_cv_t<T>, std::remove_cv_t<E>>, "T and E must differ");

 public:
  using value_type = T;
  using error_type = E;

  Expected()
    requires std::is_default_constructible_v<T>
      : state_(std::in_place_index<0>) {}
  Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // implicit, as a return value
  template <class G>
    requires std::is_constructible_v<E, G>
  Expected(Unexpected<G> failure) : state_(std::in_place_index<1>, std::move(failure).error()) {}

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  E& error() & { return std::get<1>(state_); }
  const E& error() const& { return std::get<1>(state_); }
  E&& error() && { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, E> state_;
};

// Success without a value, or an E.
template <class E>
class Expected<void, E> {
 public:
  using value_type = void;
  using error_type = E;

  Expected() = default;
  template <class G>
    requires std::is_constructible_v<E, G>
  Expected(Unexpected<G> failure) : error_(std::move(failure).error()) {}  // implicit, as a return value

  bool has_value() const { return !error_.has_value(); }
  explicit operator bool() const { return has_value(); }

  E& error() & { return Get(); }
  const E& error() const& { return Get(); }
  E&& error() && { return std::move(Get()); }

 private:
  E& Get() {
    if (!error_) throw std::bad_variant_access();
    return *error_;
  }
  const E& Get() const {
    if (!error_) throw std::bad_variant_access();
    return *error_;
  }

  std::optional<E> error_;
};

}  // namespace dravik
