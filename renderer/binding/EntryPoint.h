// The pattern every handle entry point follows: lock, check the handle,
// run one operation, turn any failure into its number.
#pragma once

#include <new>

#include "renderer/binding/BindingLock.h"
#include "renderer/binding/XmdfException.h"
#include "renderer/binding/XswEntryPoints.h"

namespace zkbinding {

// Runs operation(binding) under the lock; a handle without a binding object
// answers kXswNoContent.
template <class Operation>
int64_t runEntryPoint(XswHandle handle, Operation&& operation) {
  BindingLockGuard guard(bindingLock());
  if (!handle || !*handle) return kXswNoContent;
  try {
    operation(**handle);
    return 0;
  } catch (const XmdfException& failure) {
    return failure.number;
  } catch (...) {
    return kXswUnknownFailure;
  }
}

// The same for an operation with a result of its own, which is answered
// in place of 0.
template <class Operation>
int64_t runValueEntryPoint(XswHandle handle, Operation&& operation) {
  BindingLockGuard guard(bindingLock());
  if (!handle || !*handle) return kXswNoContent;
  try {
    return int64_t(operation(**handle));
  } catch (const XmdfException& failure) {
    return failure.number;
  } catch (...) {
    return kXswUnknownFailure;
  }
}

// Reads of the binding object that cannot fail: the lock, and fallback
// for a missing binding object.
template <class Result, class Operation>
Result readEntryPoint(XswHandle handle, Result fallback, Operation&& operation) {
  BindingLockGuard guard(bindingLock());
  if (!handle || !*handle) return fallback;
  return operation(**handle);
}

}  // namespace zkbinding
