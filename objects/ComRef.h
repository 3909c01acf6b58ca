#pragma once
// Counted holders of drawing-library interfaces for the model.
#include "platform/com/vlo.h"

template <typename I>
using ComRef = vlo::T_com_ptr_0<I>;

/// A holder that adds its own reference to p.
template <typename I>
ComRef<I> Retain(I* p) {
  if (p) p->AddRef();
  return ComRef<I>(p);
}
