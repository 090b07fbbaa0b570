; A DOS .COM program that reads keys through the BIOS (INT 16h AH=10h, the
; enhanced read that also gives F11 and F12) until q, shows the code of
; each (scan code, then character code, in hex) on a line of its own, and
; writes them all, one line each, to KEYS.TXT in the current directory.
; The grey cursor keys' E0 in the character code is written as 00, as the
; standard read (AH=00h) gives them.
        org 100h
        mov ah, 09h
        mov dx, ready
        int 21h
        mov di, codes
.key:   mov ah, 10h             ; BIOS: wait for a key, enhanced keyboard
        int 16h
        cmp al, 0E0h
        jne .plain
        or ah, ah
        jz .plain
        xor al, al
.plain: cmp ax, 1071h           ; q ends
        je .done
        call hex_word
        mov ah, 09h             ; the code on the screen
        lea dx, [di - 6]
        mov byte [di], '$'
        int 21h
        jmp .key

.done:  mov ah, 3Ch             ; create KEYS.TXT
        xor cx, cx
        mov dx, file_name
        int 21h
        jc .fail
        mov bx, ax
        mov ah, 40h
        mov cx, di
        sub cx, codes
        mov dx, codes
        int 21h
        mov ah, 3Eh
        int 21h
        mov ax, 4C00h
        int 21h
.fail:  mov ax, 4C01h
        int 21h

; AX as four hex digits and CR LF at DI, which moves past them.
hex_word:
        mov cx, 4
        mov bx, ax
.digit: rol bx, 4
        mov al, bl
        and al, 0Fh
        add al, '0'
        cmp al, '9'
        jbe .store
        add al, 'A' - '0' - 10
.store: stosb
        loop .digit
        mov ax, 0A0Dh
        stosw
        ret

ready db 'key codes: type keys, q ends', 13, 10, '$'
file_name db 'KEYS.TXT', 0
codes:
