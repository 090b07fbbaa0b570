; A DOS .COM program that turns blinking off (INT 10h AX=1003h BL=0), so
; that attribute F0h is black on bright white, writes such a cell, hides
; the cursor with INT 10h AH=01h CX=2000h and waits for a key; then shows
; a block cursor (CX=0007h) and waits for another.
        org 100h
        mov ax, 1003h
        xor bl, bl
        int 10h
        mov ax, 0B800h
        mov es, ax
        mov word [es:5 * 160], 0F042h   ; 'B' on bright white
        mov word [es:5 * 160 + 2], 0F047h   ; 'G' likewise
        mov ah, 01h
        mov cx, 2000h
        int 10h
        mov ah, 00h
        int 16h
        mov ah, 01h
        mov cx, 0007h
        int 10h
        mov ah, 00h
        int 16h
        mov ax, 4C00h
        int 21h
