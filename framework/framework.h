// Our class layer over Win32: everything a program of the layer includes.
#pragma once

#include <windows.h>

#include "fw_app.h"
#include "fw_cmdline.h"
#include "fw_dialog.h"
#include "fw_doc.h"
#include "fw_doctemplate.h"
#include "fw_font.h"
#include "fw_frame.h"
#include "fw_ids.h"
#include "fw_ole.h"
#include "fw_thread.h"
#include "fw_view.h"
#include "fw_wnd.h"
