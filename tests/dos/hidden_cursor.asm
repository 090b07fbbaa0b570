; A DOS .COM program that hides its cursor the way many do, by parking it
; on row 25 (0-based), just below the screen, then asks in video memory
; and reads the answer with INT 16h as the Pascal CRT unit's ReadKey does.
; The answer goes below the question, the cursor still parked.
        org 100h
        mov ax, 0B800h
        mov es, ax
        mov ah, 02h             ; cursor to row 25, column 0
        xor bh, bh
        mov dx, 1900h
        int 10h
        mov si, question
        mov di, 12 * 160
        call show
        mov ah, 00h
        int 16h
        mov [answer_key], al
        mov si, answer
        mov di, 13 * 160
        call show
        mov ax, 4C00h
        int 21h

; The zero-ended text at SI into video memory at DI, white on blue.
show:   lodsb
        or al, al
        jz .done
        mov ah, 1Fh
        stosw
        jmp show
.done:  ret

question db 'Hidden cursor: go on (Y/N)?', 0
answer db 'answer '
answer_key db '?', 0
