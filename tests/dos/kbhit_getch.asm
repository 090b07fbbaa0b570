; A DOS .COM program that waits for a key as C runtimes write it:
; while (!kbhit()) idle(); c = getch(); kbhit() is INT 21h AH=0Bh, getch()
; INT 21h AH=07h (no echo, no Ctrl+C check).
        org 100h
        mov ah, 09h
        mov dx, waiting
        int 21h
.poll:  mov ah, 0Bh
        int 21h
        or al, al
        jnz .key
        mov cx, 200             ; the tool's own work between polls
.idle:  loop .idle
        jmp .poll
.key:   mov ah, 07h
        int 21h
        mov [got_key], al
        mov ah, 09h
        mov dx, got
        int 21h
        mov ax, 4C00h
        int 21h

waiting db 'kbhit: press a key', 13, 10, '$'
got db 'kbhit got '
got_key db '?', 13, 10, '$'
