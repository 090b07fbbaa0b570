; A DOS .COM program that shows each key it reads in the screen's top left
; cell, until Esc.
        org 100h
        mov ax, 0B800h
        mov es, ax
.key:   mov ah, 00h             ; BIOS: wait for a key
        int 16h
        cmp al, 27
        je .done
        mov ah, 07h
        mov [es:0], ax
        jmp .key
.done:  mov ax, 4C00h
        int 21h
