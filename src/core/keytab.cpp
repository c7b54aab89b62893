// The default key bindings, in their fixed slot order. A row is commented out until the command
// it names is built; uncomment it when the command lands. The slots after the last binding are
// free (BIND_NONE); the first free slot ends the table.
#include "commands.hpp"
#include "globals.hpp"

// clang-format off
KEYTAB keytab[NBINDS] = {
    // {0x106D, BIND_FUNCTION, {MMOVE}},           // MSm      mouse-move
    // {0x116D, BIND_FUNCTION, {MMOVE}},           // MS^m     mouse-move
    // {0x306D, BIND_FUNCTION, {MMOVE}},           // S-MSm    mouse-move
    // {0x316D, BIND_FUNCTION, {MMOVE}},           // S-MS^m   mouse-move
    // {0x1061, BIND_FUNCTION, {MOVEMD}},          // MSa      mouse-move-down
    // {0x1062, BIND_FUNCTION, {MOVEMU}},          // MSb      mouse-move-up
    // {0x1065, BIND_FUNCTION, {MREGDOWN}},        // MSe      mouse-region-down
    // {0x1066, BIND_FUNCTION, {MREGUP}},          // MSf      mouse-region-up
    // {0x1031, BIND_FUNCTION, {RESIZM}},          // MS1      mouse-resize-screen
    {0x0141, BIND_FUNCTION, {GOTOBOL}},            // ^A       beginning-of-line
    {0x0142, BIND_FUNCTION, {BACKCHAR}},           // ^B       backward-character
    {0x0143, BIND_FUNCTION, {INSSPACE}},        // ^C       insert-space
    {0x0144, BIND_FUNCTION, {FORWDEL}},            // ^D       delete-next-character
    {0x0145, BIND_FUNCTION, {GOTOEOL}},            // ^E       end-of-line
    {0x0146, BIND_FUNCTION, {FORWCHAR}},           // ^F       forward-character
    {0x0147, BIND_FUNCTION, {CTRLG}},              // ^G       abort-command
    {0x0148, BIND_FUNCTION, {BACKDEL}},            // ^H       delete-previous-character
    {0x0149, BIND_FUNCTION, {TAB}},                // ^I       handle-tab
    {0x014A, BIND_FUNCTION, {INDENT}},             // ^J       newline-and-indent
    {0x014B, BIND_FUNCTION, {KILLTEXT}},           // ^K       kill-to-end-of-line
    {0x014C, BIND_FUNCTION, {REFRESH}},            // ^L       clear-and-redraw
    {0x014D, BIND_FUNCTION, {NEWLINE}},            // ^M       newline
    {0x014E, BIND_FUNCTION, {FORWLINE}},           // ^N       next-line
    {0x014F, BIND_FUNCTION, {OPENLINE}},           // ^O       open-line
    {0x0150, BIND_FUNCTION, {BACKLINE}},           // ^P       previous-line
    {0x0151, BIND_FUNCTION, {QUOTE}},              // ^Q       quote-character
    {0x0152, BIND_FUNCTION, {BACKSEARCH}},         // ^R       search-reverse
    {0x0153, BIND_FUNCTION, {FORWSEARCH}},         // ^S       search-forward
    {0x0154, BIND_FUNCTION, {TWIDDLE}},            // ^T       transpose-characters
    {0x0155, BIND_FUNCTION, {UNARG}},              // ^U       universal-argument
    {0x0156, BIND_FUNCTION, {FORWPAGE}},           // ^V       next-page
    {0x0157, BIND_FUNCTION, {KILLREGION}},         // ^W       kill-region
    {0x0158, BIND_FUNCTION, {CEX}},                // ^X       ctlx-prefix
    {0x0159, BIND_FUNCTION, {YANK}},            // ^Y       yank
    {0x015A, BIND_FUNCTION, {BACKPAGE}},           // ^Z       previous-page
    {0x015B, BIND_FUNCTION, {META}},               // ^[       meta-prefix
    {0x015C, BIND_FUNCTION, {FORWSEARCH}},         // ^\       search-forward
    {0x015E, BIND_FUNCTION, {QUOTE}},              // ^^       quote-character
    {0x0541, BIND_FUNCTION, {FILEAPP}},            // ^X^A     append-file
    {0x0542, BIND_FUNCTION, {LISTBUFFERS}},     // ^X^B     list-buffers
    {0x0543, BIND_FUNCTION, {QUIT}},               // ^X^C     exit-kavro
    {0x0544, BIND_FUNCTION, {DETAB}},              // ^X^D     detab-region
    {0x0545, BIND_FUNCTION, {ENTAB}},              // ^X^E     entab-region
    {0x0546, BIND_FUNCTION, {FILEFIND}},           // ^X^F     find-file
    {0x0549, BIND_FUNCTION, {INSFILE}},            // ^X^I     insert-file
    {0x054B, BIND_FUNCTION, {MACROTOKEY}},         // ^X^K     macro-to-key
    {0x054C, BIND_FUNCTION, {LOWERREGION}},        // ^X^L     case-region-lower
    {0x054D, BIND_FUNCTION, {DELMODE}},            // ^X^M     delete-mode
    {0x054E, BIND_FUNCTION, {MVDNWIND}},           // ^X^N     move-window-down
    {0x054F, BIND_FUNCTION, {DEBLANK}},            // ^X^O     delete-blank-lines
    {0x0550, BIND_FUNCTION, {MVUPWIND}},           // ^X^P     move-window-up
    {0x0552, BIND_FUNCTION, {FILEREAD}},           // ^X^R     read-file
    {0x0553, BIND_FUNCTION, {FILESAVE}},           // ^X^S     save-file
    {0x0554, BIND_FUNCTION, {TRIM}},               // ^X^T     trim-region
    {0x0555, BIND_FUNCTION, {UPPERREGION}},        // ^X^U     case-region-upper
    {0x0556, BIND_FUNCTION, {VIEWFILE}},           // ^X^V     view-file
    {0x0557, BIND_FUNCTION, {FILEWRITE}},          // ^X^W     write-file
    {0x0558, BIND_FUNCTION, {SWAPMARK}},           // ^X^X     exchange-point-and-mark
    {0x055A, BIND_FUNCTION, {SHRINKWIND}},         // ^X^Z     shrink-window
    {0x055C, BIND_FUNCTION, {FILESAVE}},           // ^X^\     save-file
    {0x043F, BIND_FUNCTION, {DESKEY}},             // ^X?      describe-key
    // {0x0421, BIND_FUNCTION, {SPAWN}},           // ^X!      shell-command
    // {0x0440, BIND_FUNCTION, {PIPECMD}},         // ^X@      pipe-command
    // {0x0423, BIND_FUNCTION, {FILTER}},          // ^X#      filter-buffer
    // {0x0424, BIND_FUNCTION, {EXECPRG}},         // ^X$      execute-program
    {0x043D, BIND_FUNCTION, {SHOWCPOS}},           // ^X=      buffer-position
    {0x0428, BIND_FUNCTION, {CTLXLP}},             // ^X(      begin-macro
    {0x0429, BIND_FUNCTION, {CTLXRP}},             // ^X)      end-macro
    {0x043C, BIND_FUNCTION, {NARROW}},             // ^X<      narrow-to-region
    {0x043E, BIND_FUNCTION, {WIDEN}},              // ^X>      widen-from-region
    {0x045E, BIND_FUNCTION, {ENLARGEWIND}},        // ^X^      grow-window
    {0x0420, BIND_FUNCTION, {REMMARK}},            // ^Xspace  remove-mark
    {0x0430, BIND_FUNCTION, {DELWIND}},            // ^X0      delete-window
    {0x0431, BIND_FUNCTION, {ONLYWIND}},           // ^X1      delete-other-windows
    {0x0432, BIND_FUNCTION, {SPLITWIND}},          // ^X2      split-current-window
    {0x0441, BIND_FUNCTION, {SETVAR}},          // ^XA      set
    {0x0442, BIND_FUNCTION, {USEBUFFER}},       // ^XB      select-buffer
    // {0x0443, BIND_FUNCTION, {SPAWNCLI}},        // ^XC      i-shell
    {0x0445, BIND_FUNCTION, {CTLXE}},              // ^XE      execute-macro
    {0x0446, BIND_FUNCTION, {SETFILLCOL}},         // ^XF      set-fill-column
    {0x0447, BIND_FUNCTION, {DISPVAR}},         // ^XG      display
    {0x044B, BIND_FUNCTION, {KILLBUFFER}},      // ^XK      delete-buffer
    {0x044D, BIND_FUNCTION, {SETMOD}},             // ^XM      add-mode
    {0x044E, BIND_FUNCTION, {FILENAME}},           // ^XN      change-file-name
    {0x044F, BIND_FUNCTION, {NEXTWIND}},           // ^XO      next-window
    {0x0450, BIND_FUNCTION, {PREVWIND}},           // ^XP      previous-window
    {0x0452, BIND_FUNCTION, {RISEARCH}},           // ^XR      reverse-incremental-search
    {0x0453, BIND_FUNCTION, {FISEARCH}},           // ^XS      incremental-search
    {0x0457, BIND_FUNCTION, {RESIZE}},             // ^XW      resize-window
    {0x0458, BIND_FUNCTION, {NEXTBUFFER}},      // ^XX      next-buffer
    {0x0459, BIND_FUNCTION, {CYCLE_RING}},      // ^XY      cycle-ring
    {0x045A, BIND_FUNCTION, {ENLARGEWIND}},        // ^XZ      grow-window
    {0x0343, BIND_FUNCTION, {WORDCOUNT}},          // M-^C     count-words
    {0x0345, BIND_FUNCTION, {EXECPROC}},        // M-^E     execute-procedure
    {0x0346, BIND_FUNCTION, {GETFENCE}},           // M-^F     goto-matching-fence
    {0x0347, BIND_FUNCTION, {GOTOMARK}},           // M-^G     goto-mark
    {0x0348, BIND_FUNCTION, {DELBWORD}},           // M-^H     delete-previous-word
    {0x034B, BIND_FUNCTION, {UNBINDKEY}},          // M-^K     unbind-key
    {0x034C, BIND_FUNCTION, {REPOSITION}},         // M-^L     redraw-display
    {0x034D, BIND_FUNCTION, {DELGMODE}},           // M-^M     delete-global-mode
    {0x034E, BIND_FUNCTION, {NAMEBUFFER}},      // M-^N     name-buffer
    {0x0352, BIND_FUNCTION, {QREPLACE}},           // M-^R     query-replace-string
    {0x0353, BIND_FUNCTION, {EXECFILE}},        // M-^S     execute-file
    {0x0356, BIND_FUNCTION, {NEXTDOWN}},           // M-^V     scroll-next-down
    {0x0357, BIND_FUNCTION, {KILLPARA}},           // M-^W     kill-paragraph
    {0x0358, BIND_FUNCTION, {EXECCMD}},         // M-^X     execute-command-line
    {0x0359, BIND_FUNCTION, {CLEAR_RING}},      // M-^Y     delete-kill-ring
    {0x035A, BIND_FUNCTION, {NEXTUP}},             // M-^Z     scroll-next-up
    {0x035C, BIND_FUNCTION, {EXECFILE}},        // M-^\     execute-file
    {0x0220, BIND_FUNCTION, {SETMARK}},            // M-space  set-mark
    {0x023F, BIND_FUNCTION, {HELP}},               // M-?      help
    {0x0221, BIND_FUNCTION, {REPOSITION}},         // M-!      redraw-display
    {0x0229, BIND_FUNCTION, {INDENT_REGION}},      // M-)      indent-region
    {0x0228, BIND_FUNCTION, {UNDENT_REGION}},      // M-(      undent-region
    {0x022E, BIND_FUNCTION, {SETMARK}},            // M-.      set-mark
    {0x023E, BIND_FUNCTION, {GOTOEOB}},            // M->      end-of-file
    {0x023C, BIND_FUNCTION, {GOTOBOB}},            // M-<      beginning-of-file
    {0x027E, BIND_FUNCTION, {UNMARK}},          // M-~      unmark-buffer
    {0x0241, BIND_FUNCTION, {APRO}},               // M-A      apropos
    {0x0242, BIND_FUNCTION, {BACKWORD}},           // M-B      previous-word
    {0x0243, BIND_FUNCTION, {CAPWORD}},            // M-C      case-word-capitalize
    {0x0244, BIND_FUNCTION, {DELFWORD}},           // M-D      delete-next-word
    {0x0245, BIND_FUNCTION, {SETEKEY}},            // M-E      set-encryption-key
    {0x0246, BIND_FUNCTION, {FORWWORD}},           // M-F      next-word
    {0x0247, BIND_FUNCTION, {GOTOLINE}},           // M-G      goto-line
    {0x024B, BIND_FUNCTION, {BINDTOKEY}},          // M-K      bind-to-key
    {0x024C, BIND_FUNCTION, {LOWERWORD}},          // M-L      case-word-lower
    {0x024D, BIND_FUNCTION, {SETGMODE}},           // M-M      add-global-mode
    {0x024E, BIND_FUNCTION, {GOTOEOP}},            // M-N      next-paragraph
    {0x0250, BIND_FUNCTION, {GOTOBOP}},            // M-P      previous-paragraph
    {0x0251, BIND_FUNCTION, {FILLPARA}},           // M-Q      fill-paragraph
    {0x0252, BIND_FUNCTION, {SREPLACE}},           // M-R      replace-string
    {0x0255, BIND_FUNCTION, {UPPERWORD}},          // M-U      case-word-upper
    {0x0256, BIND_FUNCTION, {BACKPAGE}},           // M-V      previous-page
    {0x0257, BIND_FUNCTION, {COPYREGION}},         // M-W      copy-region
    {0x0258, BIND_FUNCTION, {NAMEDCMD}},        // M-X      execute-named-command
    {0x0259, BIND_FUNCTION, {YANK_POP}},        // M-Y      yank-pop
    {0x025A, BIND_FUNCTION, {QUICKEXIT}},          // M-Z      quick-exit
    {0x4042, BIND_FUNCTION, {LIST_SCREENS}},       // A-B      list-screens
    {0x4043, BIND_FUNCTION, {CYCLE_SCREENS}},      // A-C      cycle-screens
    {0x4044, BIND_FUNCTION, {DELETE_SCREEN}},      // A-D      delete-screen
    {0x4046, BIND_FUNCTION, {FIND_SCREEN}},        // A-F      find-screen
    {0x404E, BIND_FUNCTION, {RENAME_SCREEN}},      // A-N      rename-screen
    {0x4052, BIND_FUNCTION, {BACKHUNT}},           // A-R      hunt-backward
    {0x4053, BIND_FUNCTION, {FORWHUNT}},           // A-S      hunt-forward
    {0x083C, BIND_FUNCTION, {GOTOBOB}},            // FN<      beginning-of-file
    {0x0850, BIND_FUNCTION, {BACKLINE}},           // FNP      previous-line
    {0x085A, BIND_FUNCTION, {BACKPAGE}},           // FNZ      previous-page
    {0x0842, BIND_FUNCTION, {BACKCHAR}},           // FNB      backward-character
    {0x084C, BIND_FUNCTION, {REPOSITION}},         // FNL      redraw-display
    {0x0846, BIND_FUNCTION, {FORWCHAR}},           // FNF      forward-character
    {0x083E, BIND_FUNCTION, {GOTOEOB}},            // FN>      end-of-file
    {0x084E, BIND_FUNCTION, {FORWLINE}},           // FNN      next-line
    {0x0856, BIND_FUNCTION, {FORWPAGE}},           // FNV      next-page
    {0x0843, BIND_FUNCTION, {INSSPACE}},        // FNC      insert-space
    {0x0844, BIND_FUNCTION, {FORWDEL}},            // FND      delete-next-character
    {0x0942, BIND_FUNCTION, {BACKWORD}},           // FN^B     previous-word
    {0x0946, BIND_FUNCTION, {FORWWORD}},           // FN^F     next-word
    {0x095A, BIND_FUNCTION, {GOTOBOP}},            // FN^Z     previous-paragraph
    {0x0956, BIND_FUNCTION, {GOTOEOP}},            // FN^V     next-paragraph
    {0x0943, BIND_FUNCTION, {CLIPREGION}},      // FN^C     clip-region
    {0x2843, BIND_FUNCTION, {INSERTCLIP}},      // S-FNC    insert-clip
    {0x2844, BIND_FUNCTION, {CUTREGION}},       // S-FND    cut-region
    {0x0861, BIND_FUNCTION, {GOTOBOB}},            // FNa      beginning-of-file
    {0x0862, BIND_FUNCTION, {BACKLINE}},           // FNb      previous-line
    {0x0863, BIND_FUNCTION, {BACKPAGE}},           // FNc      previous-page
    {0x0864, BIND_FUNCTION, {BACKCHAR}},           // FNd      backward-character
    {0x0865, BIND_FUNCTION, {REPOSITION}},         // FNe      redraw-display
    {0x0866, BIND_FUNCTION, {FORWCHAR}},           // FNf      forward-character
    {0x0867, BIND_FUNCTION, {GOTOEOB}},            // FNg      end-of-file
    {0x0868, BIND_FUNCTION, {FORWLINE}},           // FNh      next-line
    {0x0869, BIND_FUNCTION, {FORWPAGE}},           // FNi      next-page
    {0x086A, BIND_FUNCTION, {INSSPACE}},        // FNj      insert-space
    {0x086B, BIND_FUNCTION, {FORWDEL}},            // FNk      delete-next-character
    {0x0963, BIND_FUNCTION, {GOTOBOP}},            // FN^c     previous-paragraph
    {0x0964, BIND_FUNCTION, {BACKWORD}},           // FN^d     previous-word
    {0x0966, BIND_FUNCTION, {FORWWORD}},           // FN^f     next-word
    {0x0969, BIND_FUNCTION, {GOTOEOP}},            // FN^i     next-paragraph
    {0x2831, BIND_FUNCTION, {CBUF1}},           // S-FN1    execute-macro-1
    {0x2832, BIND_FUNCTION, {CBUF2}},           // S-FN2    execute-macro-2
    {0x2833, BIND_FUNCTION, {CBUF3}},           // S-FN3    execute-macro-3
    {0x2834, BIND_FUNCTION, {CBUF4}},           // S-FN4    execute-macro-4
    {0x2835, BIND_FUNCTION, {CBUF5}},           // S-FN5    execute-macro-5
    {0x2836, BIND_FUNCTION, {CBUF6}},           // S-FN6    execute-macro-6
    {0x2837, BIND_FUNCTION, {CBUF7}},           // S-FN7    execute-macro-7
    {0x2838, BIND_FUNCTION, {CBUF8}},           // S-FN8    execute-macro-8
    {0x2839, BIND_FUNCTION, {CBUF9}},           // S-FN9    execute-macro-9
    {0x2830, BIND_FUNCTION, {CBUF10}},          // S-FN0    execute-macro-10
    {0x013F, BIND_FUNCTION, {BACKDEL}},            // ^?       delete-previous-character
};
// clang-format on
