#pragma once
// The common base of the objects that work on a text body through the text services (the format
// bridge, the renderer, the in-place editor): their owners delete them through it.
class CPTextOpBase {
public:
  CPTextOpBase() = default;
  CPTextOpBase(const CPTextOpBase&) = delete;
  CPTextOpBase& operator=(const CPTextOpBase&) = delete;
  virtual ~CPTextOpBase() = default;
};
