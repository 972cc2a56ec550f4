// Resource ids of the program (the layer's standard ids: fw_ids.h).
#pragma once

#define IDD_ABOUTBOX 100
#define IDP_OLE_INIT_FAILED 100
#define IDD_ZORVANE_FORM 101
#define IDR_MAINFRAME 128
#define IDR_ZORVANETYPE 129
