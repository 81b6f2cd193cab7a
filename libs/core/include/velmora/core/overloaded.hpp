#pragma once
// A visitor made of several lambdas, one per alternative of a variant.

namespace velmora::core {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Spelled out so that compilers without aggregate deduction accept it too.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace velmora::core
