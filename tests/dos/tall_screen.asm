; A DOS .COM program in 50-line mode (the 8x8 font, INT 10h AX=1112h), as
; tools that list much at once switch to: a line on row 40, the cursor on
; row 45, a key read, a second line on row 41, another key, then back to
; 80x25.
        org 100h
        mov ax, 1112h
        xor bl, bl
        int 10h
        mov ax, 0B800h
        mov es, ax
        mov si, first
        mov di, 40 * 160
        call show
        mov ah, 02h
        xor bh, bh
        mov dx, 2D00h           ; row 45
        int 10h
        mov ah, 00h
        int 16h
        mov [got_key], al
        mov si, second
        mov di, 41 * 160
        call show
        mov ah, 00h
        int 16h
        mov ax, 0003h
        int 10h
        mov ax, 4C00h
        int 21h

show:   lodsb
        or al, al
        jz .done
        mov ah, 07h
        stosw
        jmp show
.done:  ret

first db 'Row 41 of 50', 0
second db 'got '
got_key db '?', 0
