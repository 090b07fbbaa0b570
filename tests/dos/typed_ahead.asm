; A DOS .COM program that waits until five keys wait in the BIOS keyboard
; buffer, then reads one and ends: four are left unread, as when the
; operator types ahead of a tool that reads one key.
        org 100h
        mov ah, 09h
        mov dx, waiting_text
        int 21h
        xor ax, ax
        mov es, ax
.wait:  sti
        hlt                     ; until the next tick or key
        mov ax, [es:41Ch]       ; bytes waiting: tail - head, round the buffer
        sub ax, [es:41Ah]
        jns .count
        add ax, 32
.count: cmp ax, 10              ; two bytes a key
        jb .wait
        mov ah, 00h             ; BIOS: read a key
        int 16h
        mov ax, 4C00h
        int 21h

waiting_text db 'Type five keys', 13, 10, '$'
