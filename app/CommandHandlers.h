#pragma once
// The fourteen command-handler classes. Each keeps a pointer to its owner, the object that made it,
// as its first member; owners make them through their run-time classes, and the issues that own the
// commands fill their message maps.
#include "platform/framework/CmdTarget.h"

class CMainFrame;
class CPApp;
class CPDoc;
class CPSelection;
class CPSlideView;

/// A handler of an owner of type Owner: made for the owner, or by run-time class without one.
template <typename Owner>
class CommandHandlerOf : public IMP_commands_base {
public:
  CommandHandlerOf() = default;
  explicit CommandHandlerOf(Owner* owner) : m_pOwner(owner) {}
  Owner* GetOwner() const { return m_pOwner; }

protected:
  Owner* m_pOwner = nullptr;
};

class IMP_commands_app : public CommandHandlerOf<CPApp> {
public:
  using CommandHandlerOf::CommandHandlerOf;
};
// IMP_commands_text: app/TextFormatCommands.h (included at the end).
// IMP_commands_drawing_format, IMP_commands_mainframe, IMP_commands_mainframe_ribbon and
// IMP_commands_mainframe_oldbars: app/MainFrameHandlers.h (included at the end).
// IMP_commands_document: app/DocumentCommands.h (included at the end).
class IMP_commands_document;
// IMP_commands_selection and IMP_commands_selection_objects_arrange: app/SelectionHandlers.h.
// IMP_commands_selection_slide: app/SlideCommands.h.
class IMP_commands_selection_slide;
// IMP_commands_selection_transition: app/TransitionCommands.h. IMP_commands_slide_view and
// IMP_commands_slide_view_drawing: app/SlideViewCommands.h.
class IMP_commands_selection_transition;
class IMP_commands_slide_view;
class IMP_commands_slide_view_drawing;

namespace vl {
/// Registers the run-time classes of the handlers (IMP_commands_document_slides of the document too).
/// Idempotent.
void RegisterCommandHandlers();
}  // namespace vl

#include "app/DocumentCommands.h"
#include "app/MainFrameHandlers.h"
#include "app/TextFormatCommands.h"
