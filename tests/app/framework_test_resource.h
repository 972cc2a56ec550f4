// Resource ids of the framework test program.
#pragma once

#define IDR_TEST_FRAME 300
#define IDD_TEST_FORM 301
#define IDD_TEST_DIALOG 302
#define ID_TEST_VIEW_COMMAND 40001
#define ID_TEST_DOC_COMMAND 40002
#define ID_TEST_APP_COMMAND 40003
#define ID_TEST_UNHANDLED 40004
