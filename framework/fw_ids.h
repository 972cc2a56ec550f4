// Command, string and window ids that the layer itself knows. Plain
// #defines only: the resource compiler reads this file too.
#pragma once

// Standard commands.
#define ID_FILE_NEW 57600
#define ID_FILE_OPEN 57601
#define ID_FILE_CLOSE 57602
#define ID_FILE_SAVE 57603
#define ID_FILE_SAVE_AS 57604
#define ID_FILE_MRU_FILE1 57616  // ... 57631: sixteen recent-file entries
#define ID_EDIT_CLEAR 57632
#define ID_EDIT_CLEAR_ALL 57633
#define ID_EDIT_COPY 57634
#define ID_EDIT_CUT 57635
#define ID_EDIT_FIND 57636
#define ID_EDIT_PASTE 57637
#define ID_EDIT_REPEAT 57640
#define ID_EDIT_REPLACE 57641
#define ID_EDIT_SELECT_ALL 57642
#define ID_EDIT_UNDO 57643
#define ID_EDIT_REDO 57644
#define ID_WINDOW_SPLIT 57653
#define ID_APP_ABOUT 57664
#define ID_APP_EXIT 57665
#define ID_NEXT_PANE 57680
#define ID_PREV_PANE 57681

// The application's name and the idle status text.
#define AFX_IDS_APP_TITLE 57344
#define AFX_IDS_IDLEMESSAGE 57345

// The layer's own texts (framework/fw_strings.rc).
#define FW_IDS_UNTITLED 61184        // title of a document without a file
#define FW_IDS_ALL_FILES 61185       // file dialog filter name for every file
#define FW_IDS_OPEN_FAILED 61186     // a document file could not be opened (%s: path)
#define FW_IDS_SAVE_FAILED 61187     // a document file could not be written (%s: path)

// The child id of a frame's view.
#define AFX_IDW_PANE_FIRST 59648

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
