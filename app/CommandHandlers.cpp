/*
 * Makes the command handler classes and the document class known to the framework by name. Each
 * handler is registered together with the class whose commands it serves: application, main frame,
 * document, selection or slide view. The document class also gets a factory that prepares new
 * documents with their slide kinds. All of it happens in one function that takes effect once per
 * process.
 */
#include "app/CommandHandlers.h"
#include "app/SelectionHandlers.h"
#include "app/SlideCommands.h"
#include "app/SlideViewCommands.h"
#include "app/TransitionCommands.h"

#include <mutex>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "platform/framework/RuntimeClass.h"

namespace vl {

// Can be called repeatedly and from several threads: call_once lets one caller register while
// others wait, and later calls do nothing. If a registration throws, the next call starts again
// from the top.
void RegisterCommandHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    using framework::RegisterHandlerClass;
    // The first template argument is the handler, the second its owner class. The string repeats
    // the handler's name and has to be kept in step by hand when a class is renamed.
    RegisterHandlerClass<IMP_commands_app, CPApp>("IMP_commands_app");
    RegisterHandlerClass<IMP_commands_text, CMainFrame>("IMP_commands_text");
    RegisterHandlerClass<IMP_commands_drawing_format, CMainFrame>("IMP_commands_drawing_format");
    RegisterHandlerClass<IMP_commands_mainframe, CMainFrame>("IMP_commands_mainframe");
    RegisterHandlerClass<IMP_commands_mainframe_ribbon, CMainFrame>("IMP_commands_mainframe_ribbon");
    RegisterHandlerClass<IMP_commands_mainframe_oldbars, CMainFrame>("IMP_commands_mainframe_oldbars");
    RegisterHandlerClass<IMP_commands_document, CPDoc>("IMP_commands_document");
    RegisterHandlerClass<IMP_commands_document_slides, CPDoc>("IMP_commands_document_slides");
    // The document class of the template (its frame and view classes come with the document window).
    // Its slides and masters are the program's own slide kinds.
    framework::RegisterRuntimeClass({"CPDoc",
                                     []() -> framework::CCmdTarget* {
                                       // The slide and master factories are set before the
                                       // document is handed out, so no caller gets one without
                                       // them.
                                       auto* doc = new CPDoc();
                                       doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
                                       return doc;
                                     },
                                     nullptr, nullptr});
    // Several handlers may share one owner class; the selection's commands are split over four.
    RegisterHandlerClass<IMP_commands_selection, CPSelection>("IMP_commands_selection");
    RegisterHandlerClass<IMP_commands_selection_objects_arrange, CPSelection>("IMP_commands_selection_objects_arrange");
    RegisterHandlerClass<IMP_commands_selection_slide, CPSelection>("IMP_commands_selection_slide");
    RegisterHandlerClass<IMP_commands_selection_transition, CPSelection>("IMP_commands_selection_transition");
    RegisterHandlerClass<IMP_commands_slide_view, CPSlideView>("IMP_commands_slide_view");
    RegisterHandlerClass<IMP_commands_slide_view_drawing, CPSlideView>("IMP_commands_slide_view_drawing");
  });
}

}  // namespace vl
